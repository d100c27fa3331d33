// A text file whose close fails. Some file systems (NFS, a full quota) report
// a lost write only there; a descriptor closed behind the file's back makes
// close() fail the same way here.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/text_files.h"
#include "tests/fakes/fakes.h"

namespace {

TEST(CloseError, IsALostWriteOnlyForAFileBeingWritten)
{
    struct Case {
        const char* What;
        bool Writing;
        int Expected;  // the run-time error, 0 for none
    } cases[] = {
        {"written", true, DosWriteIncomplete},
        {"read", false, 0},
    };
    for (const Case& c : cases) {
        InstallFakes();
        ScratchDirectory dir;
        dir.Write("T.TXT", "line\r\n");
        TextFile f;
        ASSERT_EQ(c.Writing ? TextOpenAppend(f, "T.TXT") : TextOpenRead(f, "T.TXT"), 0) << c.What;
        if (c.Writing)
            TextWriteLine(f, "more");
        else
            TextReadLine(f);
        ASSERT_EQ(close(f.Fd), 0);
        EXPECT_EQ(RunTimeErrorOf([&] { TextClose(f); }), c.Expected) << c.What;
        EXPECT_EQ(f.Fd, -1) << c.What;
    }
}

} // namespace
