// A link's relative target names a file from the directory the link is in,
// as the system reads it, whatever the program's working directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/files.h"
#include "tests/fakes/fakes.h"

namespace {

TEST(LinkTargetsTest, ARelativeTargetIsFoundFromTheLinksOwnDirectory)
{
    ScratchDirectory dir;
    InstallFakes();
    // The working directory has a "target" too, which is not the one meant.
    dir.Write("target", "WORKING DIRECTORY");
    dir.Write("sub/target", "BESIDE THE LINK");
    dir.Write("top", "ONE UP");
    dir.Write("other/target", "BESIDE THE SECOND LINK");
    ASSERT_EQ(symlink("target", dir.File("sub/SIDE").c_str()), 0);
    ASSERT_EQ(symlink("../top", dir.File("sub/UP").c_str()), 0);
    ASSERT_EQ(symlink("../other/NEXT", dir.File("sub/HOP").c_str()), 0);
    ASSERT_EQ(symlink("target", dir.File("other/NEXT").c_str()), 0);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"sub\\SIDE", "BESIDE THE LINK"},
        {"sub\\UP", "ONE UP"},
        // The second link's target is read from the second link's directory.
        {"sub\\HOP", "BESIDE THE SECOND LINK"},
    };
    for (const Case& c : cases) {
        TextFile t;
        int error = TextOpenRead(t, c.name);
        EXPECT_EQ(error, 0) << c.name;
        if (error != 0)
            continue;
        EXPECT_EQ(TextReadLine(t), c.text) << c.name;
        TextClose(t);
    }
}

} // namespace
