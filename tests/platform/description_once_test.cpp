// The real door on a terminal of its own opens the terminal's description
// file once in a run, whether it draws the session (local, or remote with
// the SysOp's screen) or only leaves its final screen: what it learns of the
// description before the take-over is not read a second time for the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/fakes/fakes.h"
#include "tests/platform/terminal_child.h"

namespace {

constexpr const char* CountedTerminal = "dravtest-counted";

struct RunCase {
    const char* What;
    const char* BaudLine;  // the drop file's fifth line; null: the usage screen
    ChildLine Line;
    // The search is left to the library (a place before the description's is
    // a file, which the library may take for a database): it finds and reads
    // the file itself, as for any terminal before, once for each load.
    bool LeftToLibrary = false;
};

// Collects the child's output until the text shows on its terminal or its
// line; false on time-out.
bool AwaitOutput(TerminalChild& child, const std::string& text, int timeoutMs = 5000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (child.Terminal.find(text) == std::string::npos && child.Line.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        child.Collect(20);
    }
    return true;
}

// How many times the file was opened, of the events the watch holds.
int Openings(int watch, const std::string& name)
{
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0)
            return count;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_OPEN) && event->len > 0 && name == event->name)
                ++count;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

TEST(DescriptionOnceTest, TheDoorOpensTheDescriptionFileOnce)
{
    const RunCase cases[] = {
        {"local session", "0", ChildLine::Terminal},
        {"remote session with the SysOp's screen", "38400 BAUD,N,8,1", ChildLine::Socket},
        {"usage screen", nullptr, ChildLine::Terminal},
        {"local session, search left to the library", "0", ChildLine::Terminal, true},
    };
    for (const RunCase& c : cases) {
        ScratchDirectory dir;
        std::string terminfo = dir.File(c.LeftToLibrary ? "home/.terminfo" : "terminfo");
        std::string source = dir.File("counted.ti");
        std::ofstream(source) << CountedTerminal << "|a counted xterm,\n\tuse=xterm-256color,\n";
        std::string compile = "mkdir -p '" + terminfo + "' && tic -x -o '" + terminfo + "' '" + source + "'";
        ASSERT_EQ(std::system(compile.c_str()), 0);
        if (c.LeftToLibrary)
            dir.Write("file", "");
        if (c.BaudLine)
            dir.Write("DORINFO1.DEF", std::string("Dravgate Demo BBS\nSam\nSysop\nCOM1\n") + c.BaudLine +
                                          "\n 0\nDEMO\nCALLER\nSpringfield\n1\n10\n30\n");

        int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // The closings keep two openings apart: the kernel would merge two
        // events alike that follow each other unread.
        ASSERT_GE(inotify_add_watch(watch, (terminfo + "/d").c_str(), IN_OPEN | IN_CLOSE), 0);
        TerminalChild child({.Line = c.Line, .Term = CountedTerminal}, [&] {
            if (c.LeftToLibrary) {
                setenv("TERMINFO", dir.File("file").c_str(), 1);
                setenv("HOME", dir.File("home").c_str(), 1);
            } else {
                setenv("TERMINFO", terminfo.c_str(), 1);
            }
            // On its own terminal only the SysOp's --local draws there.
            const bool local = c.Line == ChildLine::Terminal;
            if (c.BaudLine && local)
                execl(DRAV_BINARY, "drav", "--local", static_cast<char*>(nullptr));
            else if (c.BaudLine)
                execl(DRAV_BINARY, "drav", static_cast<char*>(nullptr));
            else
                execl(DRAV_BINARY, "drav", "--local", "a", "b", static_cast<char*>(nullptr));
        });
        if (c.BaudLine) {
            ASSERT_TRUE(AwaitOutput(child, "aiden")) << c.What << "\n" << child.Terminal << child.Errors;
            if (c.Line == ChildLine::Socket) {
                close(child.FarLine);  // the caller hangs up
                child.FarLine = -1;
            } else {
                child.Type("Smith\r");
            }
        }
        // Only the local caller types the answer; the others are not verified.
        EXPECT_EQ(child.Finish(), c.BaudLine && c.Line == ChildLine::Terminal ? 0 : 77) << c.What;
        // The session was drawn, or the final screen written, in colour.
        EXPECT_NE(child.Terminal.find("\x1b[3"), std::string::npos) << c.What << "\n" << child.Terminal;
        EXPECT_EQ(Openings(watch, CountedTerminal), c.LeftToLibrary ? 2 : 1) << c.What;
        close(watch);
    }
}

} // namespace
