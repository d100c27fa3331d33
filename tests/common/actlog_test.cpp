// The activity log: header block on creation, appended runs, line forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "common/actlog.h"
#include "tests/fakes/fakes.h"

namespace {

struct ActivityLogTest : ::testing::Test {
    ScratchDirectory Dir;
    void SetUp() override { InstallFakes(); }
};

const std::string Rule(78, '\xC4');
const std::string Stars = [] {
    std::string s;
    for (int i = 0; i < 39; ++i)
        s += "-*";
    return s;
}();

TEST_F(ActivityLogTest, FirstRunWritesTheHeaderAndLaterRunsAppend)
{
    Fakes().Clock.Date = {1995, 3, 7, 21, 45, 0, 0};
    ActivityLog log;
    OpenActivityLog(log, "DRAV.LOG", DoorLogTitle);
    LogSessionLine(log);
    LogEntry(log, ": Information Not Found..");
    LogClosingRule(log);
    CloseActivityLog(log);
    const std::string first = Stars + "\r\n" + std::string(21, ' ') + DoorLogTitle + "\r\n" +
                              std::string(15, ' ') +
                              "This log newly created on: 03-07-1995 at 9:45p..\r\n" + Stars +
                              "\r\n" + Rule + "\r\n" + "-=> 03-07-1995\r\n" +
                              "9:45p: Information Not Found..\r\n" + Rule + "\r\n";
    EXPECT_EQ(Dir.Read("DRAV.LOG"), first);

    Fakes().Clock.Date = {1995, 3, 8, 10, 2, 0, 0};
    OpenActivityLog(log, "DRAV.LOG", DoorLogTitle);
    LogEntry(log, ": Second run");
    CloseActivityLog(log);
    EXPECT_EQ(Dir.Read("DRAV.LOG"), first + "10:02a: Second run\r\n");
}

TEST_F(ActivityLogTest, HeaderLinesAreCentredByTheirLength)
{
    struct Case {
        const char* title;
        int hour;
        size_t titleSpaces;
        size_t creationSpaces;
    } cases[] = {
        {DoorLogTitle, 21, 21, 15},    // "9:45p": a 48-character creation line
        {EditorLogTitle, 10, 11, 14},  // "10:45a": 49 characters
    };
    for (const auto& c : cases) {
        Fakes().Clock.Date.Hour = c.hour;
        ActivityLog log;
        OpenActivityLog(log, "X.LOG", c.title);
        CloseActivityLog(log);
        TextFile f;
        ASSERT_EQ(TextOpenRead(f, "X.LOG"), 0);
        std::vector<std::string> lines;
        while (!TextEof(f))
            lines.push_back(TextReadLine(f));
        TextClose(f);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1], std::string(c.titleSpaces, ' ') + c.title);
        EXPECT_EQ(lines[2].find_first_not_of(' '), c.creationSpaces) << lines[2];
        for (const auto& line : lines)
            EXPECT_LE(line.size(), 78u);
        std::remove(Dir.File("X.LOG").c_str());
    }
}

TEST_F(ActivityLogTest, ALogThatCannotBeCreatedIsARunTimeError)
{
    ActivityLog log;
    try {
        OpenActivityLog(log, "NODIR\\DRAV.LOG", DoorLogTitle);
        FAIL() << "no run-time error";
    } catch (const ProgramExit& e) {
        EXPECT_TRUE(e.RunTimeError);
        EXPECT_EQ(e.Code, 3);
    }
}

// Control bytes of a caller's name would be run by the SysOp's terminal;
// everything else, code page 437 letters included, stays.
TEST_F(ActivityLogTest, NamesFromOutsideLoseTheirControlBytes)
{
    struct Case {
        std::string name;
        std::string logged;
    } cases[] = {
        {"John Smith", "John Smith"},
        {std::string("\0\x01\x1b[2J\x1f", 7), "???[2J?"},
        {"a\x7f\x7e\x80\xC4 b", "a?\x7e\x80\xC4 b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogSafeName(c.name), c.logged) << c.name;
}

}  // namespace
