#include <gtest/gtest.h>

#include <vector>

#include "doordriver/dropfile.h"
#include "doordriver/session.h"
#include "tests/fakes/fakes.h"

namespace {

std::vector<std::string> TypicalLines()
{
    return {"NIGHT OWL BBS", "JAMES", "HOLLOWAY", "COM2", "38400 BAUD,N,8,1", " 0",
            "JOHN", "SMITH", "SPRINGFIELD, IL", "1", "100", "45"};
}

std::string Join(const std::vector<std::string>& lines, const std::string& end)
{
    std::string text;
    for (const auto& line : lines)
        text += line + end;
    return text;
}

class DropFile : public ::testing::Test {
protected:
    ScratchDirectory dir;
    void SetUp() override
    {
        InstallFakes();
        InitDoorDriver();
    }
    // The typical file with one line replaced (1-based), read back.
    void ReadWithLine(int number, const std::string& text)
    {
        auto lines = TypicalLines();
        lines[number - 1] = text;
        dir.Write("DORINFO1.DEF", Join(lines, "\r\n"));
        ReadDropFile("");
    }
};

void ExpectTypicalFields()
{
    const DoorSessionRecord& s = DoorSession;
    EXPECT_EQ(s.BbsName, "Night Owl Bbs");
    EXPECT_EQ(s.SysOpName, "James Holloway");
    EXPECT_EQ(s.ComPort, 2);
    EXPECT_EQ(s.BaudRate, 38400);
    EXPECT_EQ(s.UserName, "John Smith");
    EXPECT_EQ(s.UserAlias, "John Smith");
    EXPECT_EQ(s.UserLocation, "Springfield, Il");
    EXPECT_EQ(s.GraphicsMode, 1);
    EXPECT_EQ(s.SecurityLevel, 100);
    EXPECT_EQ(s.SecondsLeft, 45 * 60);
}

TEST_F(DropFile, ReadsEveryFieldAndLeavesStatusAlone)
{
    dir.Write("DORINFO1.DEF", Join(TypicalLines(), "\r\n") + "extra line\r\nmore\r\n");
    DoorSession.StatusCode = StatusNotOpen;
    ReadDropFile("");
    ExpectTypicalFields();
    EXPECT_EQ(DoorSession.StatusCode, StatusNotOpen);
    EXPECT_FALSE(DoorSession.Initialised);
}

// Linux BBS software writes the file with LF line ends and often in lower
// case; either way the caller must not come out nameless.
TEST_F(DropFile, FoundAndReadWhateverTheLineEndsAndNameCase)
{
    struct Case {
        const char* fileName;
        const char* path;
        const char* lineEnd;
    } cases[] = {
        {"DORINFO1.DEF", "", "\r\n"},
        {"DORINFO1.DEF", "", "\n"},
        {"dorinfo1.def", "", "\r"},
        {"dorinfo1.def", "", "\n"},
        {"node1/DORINFO1.DEF", "node1\\", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + " " + (c.lineEnd[0] == '\n' ? "LF" : "CR"));
        ScratchDirectory own;
        InstallFakes();
        InitDoorDriver();
        own.Write(c.fileName, Join(TypicalLines(), c.lineEnd));
        ReadDropFile(c.path);
        EXPECT_EQ(DoorSession.StatusCode, StatusOk);
        ExpectTypicalFields();
    }
}

TEST_F(DropFile, PortLineCountsOnlyItsFourthCharacter)
{
    const std::pair<std::string, int32_t> cases[] = {
        {"COM1", 1}, {"COM10", 1}, {"COM", 0}, {"", 0}, {"COMX", 0}, {"com4", 4},
    };
    for (const auto& [line, port] : cases) {
        ReadWithLine(4, line);
        EXPECT_EQ(DoorSession.ComPort, port) << line;
    }
}

TEST_F(DropFile, SpeedLineIsCutAtItsFirstBlank)
{
    const std::pair<std::string, int32_t> cases[] = {
        {"2400 N81", 2400}, {"19200", 19200}, {" 2400 N81", 0}, {"0", 0},
        {"", 0},            {"115200 ", 115200}, {"2400,N,8,1", 0},
    };
    for (const auto& [line, speed] : cases) {
        ReadWithLine(5, line);
        EXPECT_EQ(DoorSession.BaudRate, speed) << '"' << line << '"';
    }
}

TEST_F(DropFile, NumberLines)
{
    struct Case {
        int line;
        const char* text;
        int32_t graphics, security, seconds;
    } cases[] = {
        {10, "256", 0, 100, 2700},
        {10, "258", 2, 100, 2700},
        {10, "1 ", 0, 100, 2700},
        {11, "-20", 1, -20, 2700},
        {12, "-5", 1, 100, -300},
        {12, "60 ", 1, 100, 0},
        {12, "2147483647", 1, 100, INT32_MAX},
    };
    for (const Case& c : cases) {
        ReadWithLine(c.line, c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DoorSession.GraphicsMode, c.graphics);
        EXPECT_EQ(DoorSession.SecurityLevel, c.security);
        EXPECT_EQ(DoorSession.SecondsLeft, c.seconds);
    }
}

TEST_F(DropFile, NamesAreJoinedCutAndProperCased)
{
    struct Case {
        const char* first;
        const char* last;
        const char* name;
    } cases[] = {
        {"JOHN", "", "John"},
        {"mary ann", "o'BRIEN-SMITH", "Mary Ann O'Brien-Smith"},
        {"MARY-ELIZABETH", "WORTHINGTON-SMYTHE-FEATHERSTONEHAUGH",
         "Mary-Elizabeth Worthington-Smythe-F"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKL", "", "Abcdefghijklmnopqrstuvwxyzabcdefghi"},
    };
    for (const Case& c : cases) {
        auto lines = TypicalLines();
        lines[6] = c.first;
        lines[7] = c.last;
        lines[1] = c.first;
        lines[2] = c.last;
        dir.Write("DORINFO1.DEF", Join(lines, "\r\n"));
        ReadDropFile("");
        EXPECT_EQ(DoorSession.UserName, c.name);
        EXPECT_EQ(DoorSession.UserAlias, c.name);
        EXPECT_EQ(DoorSession.SysOpName, c.name);
    }

    ReadWithLine(9, "SAN FRANCISCO-OAKLAND BAY AREA, CA");
    EXPECT_EQ(DoorSession.UserLocation, "San Francisco-Oakland Bay Area");
    ReadWithLine(1, "THE VERY LONG NAMED BULLETIN BOARDS SYSTEM");
    EXPECT_EQ(DoorSession.BbsName, "The Very Long Named Bulletin Boards");
}

TEST_F(DropFile, ShortFileReadsMissingLinesAsEmpty)
{
    DoorSession.SecondsLeft = 999;
    DoorSession.SecurityLevel = 7;
    auto lines = TypicalLines();
    lines.resize(9);
    dir.Write("DORINFO1.DEF", Join(lines, "\r\n"));
    ReadDropFile("");
    EXPECT_EQ(DoorSession.UserName, "John Smith");
    EXPECT_EQ(DoorSession.UserLocation, "Springfield, Il");
    EXPECT_EQ(DoorSession.GraphicsMode, 0);
    EXPECT_EQ(DoorSession.SecurityLevel, 0);
    EXPECT_EQ(DoorSession.SecondsLeft, 0);
    EXPECT_EQ(DoorSession.StatusCode, StatusOk);
}

TEST_F(DropFile, MissingFileChangesNothingButTheStatus)
{
    DoorSession.UserName = "Kept Name";
    DoorSession.ComPort = 3;
    DoorSession.BaudRate = 9600;
    DoorSession.SecondsLeft = 120;
    dir.Write("DORINFO2.DEF", Join(TypicalLines(), "\r\n"));
    ReadDropFile("");
    EXPECT_EQ(DoorSession.StatusCode, StatusFileNotOpened);
    EXPECT_EQ(DoorSession.UserName, "Kept Name");
    EXPECT_EQ(DoorSession.UserAlias, "");
    EXPECT_EQ(DoorSession.ComPort, 3);
    EXPECT_EQ(DoorSession.BaudRate, 9600);
    EXPECT_EQ(DoorSession.SecondsLeft, 120);
    EXPECT_EQ(DoorSession.SysOpName, "SysOp");
}

}  // namespace
