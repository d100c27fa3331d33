// The shared file test: a file that opens for reading and writing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/trusted_open.h"
#include "tests/fakes/fakes.h"

namespace {

struct FileExistsTest : ::testing::Test {
    void SetUp() override { InstallFakes(); }
};

TEST_F(FileExistsTest, FileExistsOnlyForFilesThatOpenForWriting)
{
    // Made after SetUp has installed the doubles, so the root directory ends up here.
    ScratchDirectory dir;
    dir.Write("RW.TXT", "x");
    dir.Write("RO.TXT", "x");
    // Has to follow Write, which sets the mode to 0600 itself.
    chmod(dir.File("RO.TXT").c_str(), 0444);
    dir.Write("NONE.TXT", "x");
    chmod(dir.File("NONE.TXT").c_str(), 0);
    // Written only to make the directory "sub", which must not count as a file.
    dir.Write("sub/a", "x");
    struct Case {
        const char* name;
        bool exists;
    } cases[] = {
        {"RW.TXT", true}, {"rw.txt", true},     {"MISSING.TXT", false}, {"RO.TXT", false},
        {"NONE.TXT", false}, {"sub", false},    {"", false},
    };
    // "rw.txt" is found as RW.TXT, since the name lookup ignores case.
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

}  // namespace
