// The editor's ways in and out: missing or empty DRAV.DAT, no terminal, the
// ordinary end.
#include "tests/editor/editor_fixture.h"

#include <cstdlib>
#include <sys/wait.h>

namespace editortest {
namespace {

TEST_F(EditorRun, EscEndsTheRunInOrder)
{
    WriteRecords({User("Mary Ann Hollis", "SMITH")});
    Type(Esc);
    ProgramExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_FALSE(exit.RunTimeError);
    EXPECT_FALSE(Fake->Host.BreakCheck);
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[0], 10)), "Selection:");
    // The run makes one Delay, of 1500 ms. The fake clock jumps over it, so the test itself does
    // not sleep.
    EXPECT_EQ(Fake->Journal.Matching("wait"), (std::vector<std::string>{"wait 1500"}));
    // The whole screen again, cleared, with the farewell.
    EXPECT_EQ(Screen.WindowTop, 1);
    EXPECT_EQ(Screen.WindowBottom, 25);
    EXPECT_EQ(Trim(RowText(1)), "Thanks for Using DRAVEDIT!");
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(Trim(RowText(row)), "") << row;
    EXPECT_EQ(ConWhereY(), 3);
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{ClosingRule}));
}

TEST_F(EditorRun, SecondRunAppendsToTheLog)
{
    WriteRecords({User("Mary Ann Hollis", "SMITH")});
    Type(Esc);
    Run();
    // Readies the second run inside the same test. The directory must survive it: the records are
    // not written again, and the first run's closing rule has to be still in the log.
    SetUp();
    Type("E\r" + Esc);
    Run();
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{ClosingRule,
                                                      "9:45p: Editing Statistics for Mary Ann Hollis",
                                                      "9:45p: Edit Aborted..", ClosingRule}));
}

struct NothingCase {
    const char* Name;
    bool Present;
    std::string Bytes;
    std::string Message;
};

// EditorRun already is a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
struct NothingToEdit : EditorRun, ::testing::WithParamInterface<NothingCase> {};

TEST_P(NothingToEdit, EndsWithAMessageAndCodeZero)
{
    const NothingCase& c = GetParam();
    if (c.Present)
        Dir.Write("DRAV.DAT", c.Bytes);
    ProgramExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_FALSE(exit.RunTimeError);
    EXPECT_EQ(Screen.Bells, 3);
    EXPECT_EQ(Trim(RowText(1)), c.Message);
    EXPECT_EQ(Trim(RowText(2)), "ZAZEDUZ.EXE Aborted..");
    EXPECT_EQ(ConWhereX(), 1);
    EXPECT_EQ(ConWhereY(), 4);
    // The log has its header and no line about this.
    EXPECT_TRUE(Dir.Exists("DRAVEDIT.LOG"));
    EXPECT_TRUE(LogEntries().empty());
    // DRAV.DAT is neither made nor changed.
    EXPECT_EQ(Dir.Exists("DRAV.DAT"), c.Present);
    // Read gives an empty string for a file that is not there, so it is the Exists check above
    // that tells the Missing case from the Empty one.
    if (c.Present) {
        EXPECT_EQ(Dir.Read("DRAV.DAT"), c.Bytes);
    }
}

// Only a missing file is "Not Found". A file that is there but holds no whole record, be it empty,
// cut inside the header or cut inside the first record, gets the other message.
INSTANTIATE_TEST_SUITE_P(
    Editor, NothingToEdit,
    ::testing::Values(
        NothingCase{"Missing", false, "", "DRAV.DAT Not Found..  Nothing to Edit.."},
        NothingCase{"HeaderOnly", true, RecordsBytes({}), "DRAV.DAT Holds No Records..  Nothing to Edit.."},
        NothingCase{"HeaderAndAPartialRecord", true,
                    RecordsBytes({}) + Encode(User("Half Enrolled", "X")).substr(0, 100),
                    "DRAV.DAT Holds No Records..  Nothing to Edit.."},
        NothingCase{"Empty", true, "", "DRAV.DAT Holds No Records..  Nothing to Edit.."},
        NothingCase{"LessThanTheHeader", true, RecordsBytes({}).substr(0, 40),
                    "DRAV.DAT Holds No Records..  Nothing to Edit.."}),
    [](const auto& info) { return std::string(info.param.Name); });

// With one record both arrows come round to record 1 again. Were the 60 stray bytes taken for a
// record, Right would show 2 and the count on the screen would be 2.
TEST_F(EditorRun, APartialRecordAfterTheUsersIsNotCounted)
{
    WriteRecords({User("Mary Ann Hollis", "SMITH")});
    Dir.Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}) + std::string(60, 'x'));
    Type(Right + Left + Esc);
    ProgramExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_EQ(Keys.Prompts, (std::vector<std::string>{"shown 1", "shown 1", "shown 1"}));
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[0], 3)), "There Are 1 Records Within DRAV.DAT");
}

// The door appends without limit, so the editor counts, pages, searches and
// edits past any 16-bit range.
TEST_F(EditorRun, EveryOneOfManyRecordsIsCountedAndReached)
{
    // Both 100000 and the 70000 below are past 65535: cut to 16 bits, record 70000 would come out
    // as 4464.
    constexpr int Users = 100000;
    std::string bytes = RecordsBytes({});
    const std::string caller = Encode(User("Caller", "NAME"));
    bytes.reserve(static_cast<size_t>(Users + 1) * UserRecordSize);
    for (int i = 1; i <= Users; ++i)
        bytes += i == 70000 ? Encode(User("Zed Last", "FAR")) : caller;
    Dir.Write("DRAV.DAT", bytes);
    // Left wraps from record 1 to 100000, where E and m edit the maiden name and the record is
    // shown again. Right wraps to 1, the search offers 70000, y makes it current, and the last
    // Right goes on to 70001 before Esc ends the run.
    Type(Left + "Em" + "deep\r" + Right + "Szed&last\ry" + Right + Esc);
    ProgramExit exit = Run();
    EXPECT_EQ(exit.Code, 0);
    EXPECT_FALSE(exit.RunTimeError);
    EXPECT_EQ(Keys.Prompts,
              (std::vector<std::string>{"shown 1", "shown 100000", "shown 100000", "shown 1",
                                        "offer 70000", "shown 70000", "shown 70001"}));
    EXPECT_EQ(Trim(ShotRow(Keys.Shots[0], 3)), "There Are 100000 Records Within DRAV.DAT");

    // The edit went back at the record it was made on.
    bytes.replace(static_cast<size_t>(Users) * UserRecordSize, UserRecordSize,
                  Encode(User("Caller", "DEEP")));
    // EXPECT_EQ would print both strings on a failure, each more than 100000 records long.
    EXPECT_TRUE(Dir.Read("DRAV.DAT") == bytes);
    auto log = LogEntries();
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[1].find(": Maiden Name Changed for Record #100000.."), std::string::npos);
}

TEST_F(EditorRun, WithoutAKeyboardNothingIsOpened)
{
    WriteRecords({User("Mary Ann Hollis", "SMITH")});
    std::string before = Dir.Read("DRAV.DAT");
    Keys.Headless = true;
    ProgramExit exit = Run();
    EXPECT_EQ(exit.Code, 1);
    EXPECT_FALSE(exit.RunTimeError);
    // The text arrives through the host's Fail, which adds the line end and, unlike RunTimeError,
    // no number.
    EXPECT_EQ(Fakes().Host.ErrorOutput,
              "DRAVEDIT.EXE Needs a Terminal: No Local Keyboard..  Nothing Done..\n");
    EXPECT_FALSE(Dir.Exists("DRAVEDIT.LOG"));
    EXPECT_EQ(Dir.Read("DRAV.DAT"), before);
}

// The real program, started with no terminal at all.
TEST(EditorProgram, WithoutATerminalExitsWithCodeOne)
{
    ScratchDirectory dir;
    dir.Write("DRAV.DAT", RecordsBytes({User("Mary Ann Hollis", "SMITH")}));
    std::string before = dir.Read("DRAV.DAT");
    // setsid starts the program in a new session, which has no controlling terminal, and -w makes
    // it wait and pass on the program's exit code. The shell inherits the scratch directory as its
    // current one, so out.txt lands there.
    std::string command = std::string("setsid -w '") + DRAVEDIT_BINARY + "' </dev/null >out.txt 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The reason reaches the user, on standard error.
    EXPECT_EQ(dir.Read("out.txt"),
              "DRAVEDIT.EXE Needs a Terminal: No Local Keyboard..  Nothing Done..\n");
    EXPECT_FALSE(dir.Exists("DRAVEDIT.LOG"));
    EXPECT_EQ(dir.Read("DRAV.DAT"), before);
}

} // namespace
} // namespace editortest
