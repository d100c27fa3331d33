// The search by user name: matches offered in file order, Y / N / Q.
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

const std::vector<UserRecord> FourUsers = {
    User("Mary Ann Hollis", "SMITH"),
    User("John Smith", "JONES"),
    User("Mary Jones", "BROWN"),
    User("Ann Smith", "GREEN"),
};

struct SearchCase {
    const char* Name;
    std::string Keys;  // after a Right arrow, so the browser shows record 2; Esc added
    std::vector<std::string> Prompts;  // after "shown 1", "shown 2"
};

struct Search : EditorRun, ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, OffersMatchesAndComesBack)
{
    const SearchCase& c = GetParam();
    WriteRecords(FourUsers);
    std::string before = Dir.Read("DRAV.DAT");
    Type(Right + c.Keys + Esc);
    ProgramExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    std::vector<std::string> expected = {"shown 1", "shown 2"};
    expected.insert(expected.end(), c.Prompts.begin(), c.Prompts.end());
    EXPECT_EQ(Keys.Prompts, expected);
    EXPECT_EQ(Dir.Read("DRAV.DAT"), before);
    // The record shown last is the one in the buffer, not a stale match.
    const ScreenGrid& last = Keys.Shots.back();
    std::string shownName = Trim(ShotRow(last, 5));
    std::string number = Trim(ShotRow(last, 4)).substr(13);
    EXPECT_EQ(shownName, "User Name  : " + FourUsers[std::stoi(number) - 1].AccountName);
}

INSTANTIATE_TEST_SUITE_P(
    Browser, Search,
    ::testing::Values(
        SearchCase{"NoToEveryMatchReturnsToTheShownRecord", "Smary\rnn", {"offer 1", "offer 3", "shown 2"}},
        SearchCase{"QuitAtTheFirstMatchReturnsToTheShownRecord", "Smary\rq", {"offer 1", "shown 2"}},
        SearchCase{"YesMakesTheMatchCurrentAndPagingGoesOnFromIt", "smary\rNY" + Right,
                   {"offer 1", "offer 3", "shown 3", "shown 4"}},
        SearchCase{"NothingFoundReturnsSilently", "Szzz\r", {"shown 2"}},
        SearchCase{"EmptySearchStringReturns", "S\r", {"shown 2"}},
        SearchCase{"EscInTheFieldReturns", "Smar" + Esc, {"shown 2"}},
        SearchCase{"ExpressionPattern", "Ssmith&ann\ry", {"offer 4", "shown 4"}},
        // Keys other than Y, N and Q are ignored; an arrow is two values.
        SearchCase{"OtherAnswersIgnored", "Sjones\rx" + Up + "y", {"offer 3", "shown 3"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorRun, SearchScreens)
{
    WriteRecords(FourUsers);
    Type("Sma\bary\rq" + Esc);
    Run();
    // Reads: browser, S; then m, a, Backspace, a, r, y, Enter in the field;
    // then the answer; then the browser again.
    ASSERT_GE(Keys.EveryRead.size(), 10u);
    const ScreenGrid& field = Keys.EveryRead[1];
    EXPECT_EQ(ShotRow(field, 4), "\xF9 Search by Name \xF9" + std::string(62, ' '));
    EXPECT_EQ(Trim(ShotRow(field, 5)), "Press [Esc] to Abort..");
    EXPECT_EQ(Trim(ShotRow(field, 7)), "Search String  : " + std::string(35, '\xB1'));
    EXPECT_EQ(field.Cells[6][17].Attr, 0x1F);  // white on blue
    EXPECT_EQ(field.CursorX, 18);

    // After "ma" and a Backspace the block is back where the "a" was.
    const ScreenGrid& erased = Keys.EveryRead[4];
    EXPECT_EQ(ShotRow(erased, 7).substr(17, 3), "m\xB1\xB1");
    EXPECT_EQ(erased.CursorX, 19);

    const ScreenGrid& offer = Keys.EveryRead[8];
    EXPECT_EQ(ShotRow(offer, 5), std::string(33, ' ') + "\xFE Searching \xFE" + std::string(34, ' '));
    EXPECT_EQ(Trim(ShotRow(offer, 6)), "Search for: mary");
    EXPECT_EQ(Trim(ShotRow(offer, 9)), "Record #  : 1");
    EXPECT_EQ(Trim(ShotRow(offer, 10)), "Found\xFA\xC4\xF9\xC4>: Mary Ann Hollis");
    EXPECT_EQ(Trim(ShotRow(offer, 11)), "This One? :");
    EXPECT_EQ(Trim(ShotRow(offer, 12)),
              std::string(21, ' ') + "\xF9.\xFA" "Enter (Y)es / (N)o / (Q) to Quit\xFA.\xF9");
}

TEST_F(EditorRun, RecordsAppendedMeanwhileAreSearched)
{
    WriteRecords({User("Mary Ann Hollis", "SMITH")});
    // Another node enrols a caller while the browser waits.
    struct Appending : PromptKeyboard {
        ScratchDirectory* Dir = nullptr;
        bool Done = false;
        uint8_t ReadKey() override
        {
            if (!Done) {
                Done = true;
                Dir->Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH"),
                                                     User("Late Caller", "LAST")}));
            }
            return PromptKeyboard::ReadKey();
        }
    } keys;
    keys.Dir = &Dir;
    keys.Type("Slate\ry" + Esc, 0);
    Kbd = &keys;
    Run();
    EXPECT_EQ(keys.Prompts, (std::vector<std::string>{"shown 1", "offer 2", "shown 2"}));
}

} // namespace
} // namespace editortest
