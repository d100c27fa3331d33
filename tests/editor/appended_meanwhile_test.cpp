// Another node enrols a caller while the editor is open: paging reaches the
// record it appended.
#include <fstream>
#include <functional>

#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

// Runs something once, as the first key is read.
struct AppendingKeyboard : PromptKeyboard {
    std::function<void()> AtFirstKey;
    uint8_t ReadKey() override
    {
        if (AtFirstKey) {
            AtFirstKey();
            AtFirstKey = nullptr;
        }
        return PromptKeyboard::ReadKey();
    }
};

// Left from the first record goes to the file's end as it is now, not as it
// was when the editor started.
TEST_F(EditorRun, LeftFromTheFirstReachesARecordAppendedMeanwhile)
{
    AppendingKeyboard keys;
    Kbd = &keys;
    WriteRecords({User("Mary Ann Hollis", "SMITH"), User("John Smith", "JONES"),
                  User("Mary Jones", "BROWN")});
    keys.AtFirstKey = [this] {
        std::ofstream(Dir.File("DRAV.DAT"), std::ios::binary | std::ios::app)
            << Encode(User("Newly Enrolled", "GREEN"));
    };
    keys.Type(Left + Esc, 0);
    Run();
    ASSERT_EQ(keys.Prompts, (std::vector<std::string>{"shown 1", "shown 4"}));
    EXPECT_EQ(Trim(ShotRow(keys.Shots[1], 5)), "User Name  : Newly Enrolled");
}

} // namespace
} // namespace editortest
