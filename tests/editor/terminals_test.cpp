// The real dravedit on the terminals SysOps start it from: a TERM that is
// not set or names a type the machine does not know, a terminal reached
// only through standard input and output (su without a terminal of its
// own), and a description with padding in it. Each reaches the browser and
// leaves the last screen readable, with no terminfo codes shown as text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "tests/editor/editor_fixture.h"
#include "tests/editor/terminal_text.h"
#include "tests/platform/terminal_child.h"

namespace editortest {
namespace {

// The child's body: dravedit in the directory.
std::function<void()> Editor(const std::string& path)
{
    return [path] {
        if (chdir(path.c_str()) == 0)
            execl(DRAVEDIT_BINARY, "dravedit", static_cast<char*>(nullptr));
        _exit(127);
    };
}

struct TerminalCase {
    const char* What;
    const char* Term;
    bool ControllingTerminal;
    std::string Note;  // the line after the last screen, if any
};

TEST(EditorTerminals, EveryTerminalAsItComesReachesTheBrowser)
{
    const std::string unset = "Note: TERM not set: drawn for a plain ANSI terminal.\r\n";
    const TerminalCase cases[] = {
        {"TERM not set", nullptr, true, unset},
        {"an unknown type", "no-such-terminal", true,
         "Note: TERM \"no-such-terminal\" not usable: drawn for a plain ANSI terminal.\r\n"},
        // A name that would not leave the note on one line is cut.
        {"a long unknown name", "no-such-terminal-anywhere-at-all", true,
         "Note: TERM \"no-such-terminal-any\" not usable: drawn for a plain ANSI terminal.\r\n"},
        {"no controlling terminal", "xterm", false, ""},
        {"no controlling terminal, TERM not set", nullptr, false, unset},
    };
    for (const TerminalCase& c : cases) {
        ScratchDirectory dir;
        dir.Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}));
        TerminalChild child({.ControllingTerminal = c.ControllingTerminal, .Term = c.Term},
                            Editor(dir.Path));
        AwaitMenu(child);
        ASSERT_NE(Visible(child.Terminal).find("MaryAnnHollis"), std::string::npos)
            << c.What << "\n" << child.Errors << HexBytes(child.Terminal);
        child.Type(Esc);
        EXPECT_EQ(child.Finish(), 0) << c.What;
        EXPECT_EQ(child.Errors, "") << c.What;
        const std::string& out = child.Terminal;
        const std::string farewell = "Thanks for Using DRAVEDIT!";
        size_t last = Visible(out).rfind("ThanksforUsingDRAVEDIT!");
        EXPECT_NE(last, std::string::npos) << c.What;
        // The note, when there is one, is the very last line.
        std::string tail = "\r\n\r\n" + c.Note;
        ASSERT_GE(out.size(), tail.size()) << c.What;
        EXPECT_EQ(HexBytes(out.substr(out.size() - tail.size())), HexBytes(tail)) << c.What;
        EXPECT_EQ(out.find("Note:"), c.Note.empty() ? std::string::npos : out.size() - c.Note.size()) << c.What;
        termios after = child.TerminalSettings();
        EXPECT_EQ(after.c_lflag, child.Initial.c_lflag) << c.What;
        EXPECT_EQ(after.c_iflag, child.Initial.c_iflag) << c.What;
    }
}

// A description whose codes carry padding ($<2> after each under vt100): the
// padding is the library's to turn into a delay, never text on the screen.
TEST(EditorTerminals, TheLastScreenShowsNoPaddingAsText)
{
    for (const char* term : {"vt100", "vt102"}) {
        ScratchDirectory dir;
        dir.Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}));
        TerminalChild child({.Term = term}, Editor(dir.Path));
        AwaitMenu(child);
        child.Type(Esc);
        EXPECT_EQ(child.Finish(), 0) << term;
        const std::string& out = child.Terminal;
        EXPECT_EQ(out.find("$<"), std::string::npos) << term << "\n" << out;
        // Bright as bold, plain again (with the character set back) at each
        // change and at the line end.
        const std::string last = "T\x1b[1mhanks for \x1b[m\x0fU\x1b[1msing \x1b[m\x0f"
                                 "DRAVEDIT\x1b[1m!\x1b[m\x0f\r\n\r\n";
        ASSERT_GE(out.size(), last.size()) << term;
        EXPECT_EQ(HexBytes(out.substr(out.size() - last.size())), HexBytes(last)) << term;
    }
}

} // namespace
} // namespace editortest
