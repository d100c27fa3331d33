// The real dravedit, started by the SysOp on a terminal, in a directory where
// its log cannot be opened: it ends with the run-time error on standard
// error, its exit code, and the terminal as found.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/trusted_open.h"
#include "tests/editor/editor_fixture.h"
#include "tests/platform/terminal_child.h"

namespace editortest {
namespace {

TEST(EditorProgram, ALogThatCannotBeOpenedIsARunTimeError)
{
    struct Case {
        const char* What;
        bool Fifo;  // else a directory
    } cases[] = {
        {"a directory", false},
        {"a FIFO", true},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        dir.Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}));
        const std::string before = dir.Read("DRAV.DAT");
        const std::string log = dir.File("DRAVEDIT.LOG");
        ASSERT_EQ(c.Fifo ? mkfifo(log.c_str(), 0600) : mkdir(log.c_str(), 0700), 0) << c.What;
        const std::string path = dir.Path;
        TerminalChild child({}, [path] {
            if (chdir(path.c_str()) == 0)
                execl(DRAVEDIT_BINARY, "dravedit", static_cast<char*>(nullptr));
            _exit(127);
        });
        EXPECT_EQ(child.Finish(), DosAccessDenied) << c.What;
        EXPECT_EQ(child.Errors, "Runtime error 5\n") << c.What;
        EXPECT_EQ(dir.Read("DRAV.DAT"), before) << c.What;
        termios after = child.TerminalSettings();
        EXPECT_EQ(after.c_lflag, child.Initial.c_lflag) << c.What;
        EXPECT_EQ(after.c_iflag, child.Initial.c_iflag) << c.What;
    }
}

} // namespace
} // namespace editortest
