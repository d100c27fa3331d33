// The edit dialogue: a changed name goes into DRAV.DAT in place at once and
// into the log; the maiden name never reaches the log.
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

const std::vector<UserRecord> TwoUsers = {
    User("Mary Ann Hollis", "SMITH", "Banner one"),
    User("John Smith", "JONES", "Banner two"),
};

struct EditCase {
    const char* Name;
    std::string Keys;  // at record 2; Esc added
    std::string Account;
    std::string Maiden;
    std::vector<std::string> Log;  // entry messages after the time stamp
    std::vector<std::string> Secrets;  // texts the log must not hold
};

struct Edit : EditorRun, ::testing::WithParamInterface<EditCase> {};

TEST_P(Edit, WritesBackInPlaceAndLogs)
{
    const EditCase& c = GetParam();
    WriteRecords(TwoUsers);
    Type(Right + c.Keys + Esc);
    ProgramExit exit = Run();
    EXPECT_EQ(exit.Code, 0);

    std::vector<UserRecord> expected = TwoUsers;
    expected[1].AccountName = c.Account;
    expected[1].MaidenName = c.Maiden;
    EXPECT_EQ(Dir.Read("DRAV.DAT"), RecordsBytes(expected));

    std::vector<std::string> log;
    for (auto& m : c.Log)
        log.push_back("9:45p" + m);
    log.push_back(ClosingRule);
    EXPECT_EQ(LogEntries(), log);
    std::string whole = Dir.Read("DRAVEDIT.LOG");
    for (auto& secret : c.Secrets)
        EXPECT_EQ(whole.find(secret), std::string::npos) << secret;

    // The browser shows the record as it now stands.
    ASSERT_EQ(Keys.Shots.size(), 3u);
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[2], 4)), "Record #   : 2");
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[2], 5)), "User Name  : " + c.Account);
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[2], 6)), "Maiden Name: " + c.Maiden);
}

const std::string Editing = ": Editing Statistics for John Smith";

INSTANTIATE_TEST_SUITE_P(
    Editor, Edit,
    ::testing::Values(
        EditCase{"UserNameStoredAsTyped", "EUjOhN q. Public\r", "jOhN q. Public", "JONES",
                 {Editing, ": User Name Changed to \"jOhN q. Public\"."}, {"JONES"}},
        EditCase{"MaidenNameStoredInCapitals", "emvan der Berg\r", "John Smith", "VAN DER BERG",
                 {Editing, ": Maiden Name Changed for Record #2.."},
                 {"JONES", "van der Berg", "VAN DER BERG", "Berg", "BERG"}},
        EditCase{"EnterAtTheChoiceAborts", "E\r", "John Smith", "JONES",
                 {Editing, ": Edit Aborted.."}, {"JONES"}},
        EditCase{"EscInTheFieldChangesNothing", "EUNew Name" + Esc, "John Smith", "JONES",
                 {Editing}, {"New Name"}},
        EditCase{"EnterOnAnEmptyFieldChangesNothing", "EM\r", "John Smith", "JONES", {Editing}, {"JONES"}},
        // The right arrow's second value is 77, the code of M.
        EditCase{"RightArrowChoosesTheMaidenName", "E" + Right + "Ng\r", "John Smith", "NG",
                 {Editing, ": Maiden Name Changed for Record #2.."}, {"JONES"}},
        EditCase{"OtherChoiceKeysIgnored", "Exq5uBob\r", "Bob", "JONES",
                 {Editing, ": User Name Changed to \"Bob\"."}, {"JONES"}},
        // Stored as typed; the log, typed out on a terminal, gets no control byte.
        EditCase{"TypedControlBytesReachTheLogAsQuestionMarks", "EUBo\x01\x02" "b\x7f\r",
                 "Bo\x01\x02" "b\x7f", "JONES",
                 {Editing, ": User Name Changed to \"Bo??b?\"."}, {"JONES", "\x01", "\x7f"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorRun, EditDialogueScreens)
{
    WriteRecords(TwoUsers);
    Type(Right + "EUBo\r" + Esc);
    Run();
    // Reads: Right (two values), E, then the choice, then B, o, Enter.
    ASSERT_GE(Keys.EveryRead.size(), 6u);
    const ScreenGrid& choice = Keys.EveryRead[3];
    EXPECT_EQ(Trim(ShotRow(choice, 3)), "Editing User: John Smith");
    EXPECT_EQ(Trim(ShotRow(choice, 4)), "Maiden Name : JONES");
    EXPECT_EQ(Trim(ShotRow(choice, 5)), "");
    EXPECT_EQ(Trim(ShotRow(choice, 6)), "Press [Enter] to Abort..");
    EXPECT_EQ(ShotRow(choice, 7).substr(0, 35), "Edit (U)ser Name or (M)aiden Name: ");
    EXPECT_EQ(choice.CursorX, 36);

    const ScreenGrid& field = Keys.EveryRead[4];
    EXPECT_EQ(Trim(ShotRow(field, 3)), "");
    EXPECT_EQ(Trim(ShotRow(field, 4)), "Press [Esc] to Abort..");
    EXPECT_EQ(Trim(ShotRow(field, 5)), "Current  : John Smith");
    EXPECT_EQ(Trim(ShotRow(field, 6)), "User Name:");
    EXPECT_EQ(field.CursorX, 12);
    EXPECT_EQ(field.CursorY, 6);
}

TEST_F(EditorRun, TheRecordReachedBySearchIsTheOneRewritten)
{
    std::vector<UserRecord> users = {User("Mary Ann Hollis", "SMITH"), User("John Smith", "JONES"),
                                     User("Mary Jones", "BROWN")};
    WriteRecords(users);
    Type("Smary\rnyEUMary J. Jones\r" + Esc);
    Run();
    users[2].AccountName = "Mary J. Jones";
    EXPECT_EQ(Dir.Read("DRAV.DAT"), RecordsBytes(users));
}

TEST_F(EditorRun, AChangeIsSeenByThePagingAtOnce)
{
    std::vector<UserRecord> users = {User("Mary Ann Hollis", "SMITH"), User("John Smith", "JONES")};
    WriteRecords(users);
    // Edit record 1, page away and back: the page is read from the file.
    Type("EMwhite\r" + Right + Left + Esc);
    Run();
    ASSERT_EQ(Keys.Shots.size(), 4u);
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[3], 6)), "Maiden Name: WHITE");
}

} // namespace
} // namespace editortest
