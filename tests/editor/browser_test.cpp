// The browser screen and paging with wrap-around.
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

const std::vector<UserRecord> ThreeUsers = {
    User("Mary Ann Hollis", "SMITH"),
    User("John Smith", "JONES"),
    User("Mary Jones", "BROWN"),
};

struct PagingCase {
    const char* Name;
    size_t Users;
    std::string Keys;  // Esc is added at the end
    std::vector<std::string> Shown;
};

struct Paging : EditorRun, ::testing::WithParamInterface<PagingCase> {};

TEST_P(Paging, ShowsTheRecordsInTurn)
{
    const PagingCase& c = GetParam();
    WriteRecords(std::vector<UserRecord>(ThreeUsers.begin(), ThreeUsers.begin() + c.Users));
    Type(c.Keys + Esc);
    ProgramExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_FALSE(exit.RunTimeError);
    std::vector<std::string> expected;
    for (auto& n : c.Shown)
        expected.push_back("shown " + n);
    EXPECT_EQ(Keys.Prompts, expected);
    // The flashed "Forward!" / "Backward!" is rubbed out again.
    for (auto& shot : Keys.Shots)
        EXPECT_EQ(Trim(ShotRow(shot, 10)), "Selection:");
}

INSTANTIATE_TEST_SUITE_P(
    Browser, Paging,
    ::testing::Values(
        PagingCase{"RightWrapsToTheFirst", 3, Right + Right + Right + Right, {"1", "2", "3", "1", "2"}},
        PagingCase{"LeftWrapsToTheLast", 3, Left + Left + Left + Left, {"1", "3", "2", "1", "3"}},
        PagingCase{"OneRecordRight", 1, Right + Right, {"1", "1", "1"}},
        PagingCase{"OneRecordLeft", 1, Left + Left, {"1", "1", "1"}},
        PagingCase{"BackAndForth", 3, Right + Right + Left + Right, {"1", "2", "3", "2", "3"}},
        // An ordinary M or K is no arrow, and any other key only redraws.
        PagingCase{"PlainLettersOnlyRedraw", 3, "MKx", {"1", "1", "1", "1"}},
        // An extended key with scan code 27 ends the browser like Esc.
        PagingCase{"ExtendedScanCode27Quits", 3, Right + std::string("\0\x1B", 2) + Right, {"1", "2"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorRun, BrowserScreenLayoutAndColours)
{
    WriteRecords(ThreeUsers);
    Type(Esc);
    Run();
    ASSERT_EQ(Keys.Shots.size(), 1u);
    const ScreenGrid& shot = Keys.Shots[0];

    auto padded = [](const std::string& s) { return s + std::string(80 - s.size(), ' '); };
    std::string menu = "(\x1B) = Last * (\x1A) = Next * (S)earch * (E)dit * [Esc] = Quit";
    EXPECT_EQ(ShotRow(shot, 1), padded(std::string(16, ' ') + "DRAVEDIT.EXE * DRAV.DAT Editor * Search Utility"));
    EXPECT_EQ(ShotRow(shot, 2), std::string(80, '\xC4'));
    EXPECT_EQ(ShotRow(shot, 3), padded("There Are 3 Records Within DRAV.DAT"));
    EXPECT_EQ(ShotRow(shot, 4), padded("Record #   : 1"));
    EXPECT_EQ(ShotRow(shot, 5), padded("User Name  : Mary Ann Hollis"));
    EXPECT_EQ(ShotRow(shot, 6), padded("Maiden Name: SMITH"));
    EXPECT_EQ(ShotRow(shot, 7), std::string(80, '\xC4'));
    EXPECT_EQ(ShotRow(shot, 8), padded(std::string(11, ' ') + menu));
    EXPECT_EQ(ShotRow(shot, 9), padded(""));
    EXPECT_EQ(ShotRow(shot, 10), padded("Selection: "));
    // Capitals light grey, small letters white, digits light cyan, box lines
    // blue; the colon and the menu's arrow glyph (code 27) magenta.
    auto attr = [&](int x, int y) { return shot.Cells[y - 1][x - 1].Attr; };
    EXPECT_EQ(attr(1, 3), 7);
    EXPECT_EQ(attr(2, 3), 15);
    EXPECT_EQ(attr(11, 3), 11);
    EXPECT_EQ(attr(1, 2), 1);
    EXPECT_EQ(attr(12, 4), 5);
    EXPECT_EQ(attr(13, 8), 5);
}

TEST_F(EditorRun, AShorterNameLeavesNothingOfTheLongerOne)
{
    WriteRecords({User("Christopher Alexander Montgomery", "VANDERBILT-WHITNEY-ASTOR-JONES"),
                  User("Bo Li", "WU")});
    Type(Right + Esc);
    Run();
    ASSERT_EQ(Keys.Prompts, (std::vector<std::string>{"shown 1", "shown 2"}));
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[1], 5)), "User Name  : Bo Li");
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[1], 6)), "Maiden Name: WU");
}

} // namespace
} // namespace editortest
