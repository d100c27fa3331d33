// The door's two start-up screens, shown before any session exists and never
// waited on, reach the SysOp's terminal as drawn: the bells, the class
// colours and the rule in blue, readable after the door has ended. Without
// --local the terminal is the caller's: the screen reaches it as the line
// carries it, in code page 437.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fakes/fakes.h"
#include "tests/platform/terminal_child.h"

namespace {

struct ScreenCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Rule;  // the rule's colour
    std::string Line;  // a line of the screen, as its colours are written
};

[[noreturn]] void ExecDrav(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>("drav")};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DRAV_BINARY, argv.data());
    _exit(127);
}

TEST(StartupScreensTest, ArriveInColourWithThreeBells)
{
    std::string rule;
    for (int i = 0; i < 80; ++i)
        rule += "\u2500";
    const ScreenCase cases[] = {
        {"usage", {"--local", "a", "b"}, "\x1b[34m", "S\x1b[97myntax\x1b(B\x1b[m\x1b[35m: \x1b(B\x1b[mDRAV"},
        {"not found", {"--local"}, "\x1b[94m", "DRAV\x1b[95m.\x1b(B\x1b[mEXE A\x1b[97mborted\x1b(B\x1b[m\x1b[95m..\x1b(B\x1b[m\r\n"},
    };
    for (const ScreenCase& c : cases) {
        ScratchDirectory dir;
        TerminalChild child({.Term = "xterm-256color"}, [&c] {
            ExecDrav(c.Arguments);
        });
        EXPECT_EQ(child.Finish(), 77) << c.Name;
        const std::string& out = child.Terminal;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 3) << c.Name;
        EXPECT_NE(out.find(c.Rule + rule + "\x1b(B\x1b[m\r\n"), std::string::npos) << c.Name << "\n" << out;
        EXPECT_NE(out.find(c.Line), std::string::npos) << c.Name << "\n" << out;
        EXPECT_EQ(child.TerminalSettings().c_lflag, child.Initial.c_lflag) << c.Name;
    }
}

// Under descriptions whose codes carry padding ($<2> after each under
// vt100) the screen shows the codes' effect, never the padding as text.
TEST(StartupScreensTest, ShowNoPaddingAsText)
{
    for (const char* term : {"vt100", "vt102"}) {
        ScratchDirectory dir;
        TerminalChild child({.Term = term}, [] {
            execl(DRAV_BINARY, "drav", "--local", "a", "b", static_cast<char*>(nullptr));
        });
        EXPECT_EQ(child.Finish(), 77) << term;
        const std::string& out = child.Terminal;
        EXPECT_EQ(out.find("$<"), std::string::npos) << term << "\n" << out;
        // Bright as bold; plain again, with the character set back, at each
        // change and before each line end.
        EXPECT_NE(out.find("\r\nS\x1b[1myntax\x1b[m\x0f: DRAV\x1b[1m.\x1b[m\x0f" "EXE <P\x1b[1math to \x1b[m\x0f"
                           "DORINFO\x1b[1m1.\x1b[m\x0f" "DEF>\r\n"),
                  std::string::npos)
            << term << "\n" << HexBytes(out);
    }
}

TEST(StartupScreensTest, ReachTheCallersTerminalAsCodePage437)
{
    const std::string rule(80, '\xC4');
    for (const ScreenCase& c : {ScreenCase{"usage", {"a", "b"}, "", "Syntax: DRAV.EXE <Path to DORINFO1.DEF>"},
                                ScreenCase{"not found", {}, "", "DRAV.EXE Aborted.."}}) {
        ScratchDirectory dir;
        TerminalChild child({.Term = "xterm-256color"}, [&c] {
            ExecDrav(c.Arguments);
        });
        EXPECT_EQ(child.Finish(), 77) << c.Name;
        const std::string& out = child.Terminal;
        // Plain text with CR LF: no escape code, bell or UTF-8 glyph.
        EXPECT_EQ(out.find_first_of("\x1b\a"), std::string::npos) << c.Name << "\n" << HexBytes(out);
        EXPECT_EQ(out.find("\xE2\x94\x80"), std::string::npos) << c.Name;
        EXPECT_NE(out.find(rule + "\r\n"), std::string::npos) << c.Name << "\n" << HexBytes(out);
        EXPECT_NE(out.find(c.Line), std::string::npos) << c.Name << "\n" << out;
        EXPECT_EQ(child.TerminalSettings().c_lflag, child.Initial.c_lflag) << c.Name;
    }
}

} // namespace
