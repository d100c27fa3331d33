// The real dravedit on a terminal still in cooked mode while the SysOp types
// Ctrl-C, Ctrl-\ and Ctrl-Z from its first act on: they are only keys.
#include "tests/editor/editor_fixture.h"
#include "tests/platform/key_storm.h"

namespace editortest {
namespace {

TEST(EditorUnderKeys, InterruptKeysFromTheFirstMomentAreOnlyKeys)
{
    ScratchDirectory dir;
    dir.Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}));
    const std::string before = dir.Read("DRAV.DAT");
    KeyStorm storm(DRAVEDIT_BINARY, dir.Path, 1000);
    EXPECT_TRUE(storm.IgnoredAtFirstOpen) << "not yet ignored at the opening of " << storm.FirstOpen;
    EXPECT_TRUE(storm.Alive()) << "ended by the keys";
    EXPECT_EQ(storm.End(), "exit 0");
    EXPECT_EQ(dir.Read("stderr.txt"), "");
    EXPECT_EQ(dir.Read("DRAV.DAT"), before);
}

} // namespace
} // namespace editortest
