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

namespace {

struct Door32Fields {
    int32_t BaudRate;
    const char* UserName;
    const char* UserAlias;
    int32_t Security;
    int32_t SecondsLeft;
    int Graphics;
};

void ExpectDoor32Fields(const Door32Fields& f)
{
    const DoorSessionRecord& s = DoorSession;
    EXPECT_EQ(s.ComPort, 1);
    EXPECT_EQ(s.BaudRate, f.BaudRate);
    EXPECT_EQ(s.UserName, f.UserName);
    EXPECT_EQ(s.UserAlias, f.UserAlias);
    EXPECT_EQ(s.SecurityLevel, f.Security);
    EXPECT_EQ(s.SecondsLeft, f.SecondsLeft);
    EXPECT_EQ(int{s.GraphicsMode}, f.Graphics);
}

// DOOR32.SYS files as BBS software writes them, and the ways they go wrong.
TEST_F(DropFile, Door32FilesAsBbsSoftwareWritesThem)
{
    struct Case {
        const char* what;
        std::string text;
        Door32Fields fields;
    } cases[] = {
        {"telnet, LF ends, max graphics",
         "2\n-1\n115200\nDravgate Test BBS\n1\nMary Smith\nmary\n30\n546\n1\n2\n",
         {115200, "Mary Smith", "mary", 30, 546 * 60, 1}},
        {"telnet, CR LF ends, socket handle, capitals",
         "2\r\n1234\r\n38400\r\nNIGHT OWL BBS\r\n17\r\nMARY SMITH\r\nMaryS\r\n20\r\n60\r\n4\r\n1\r\n",
         {38400, "Mary Smith", "MaryS", 20, 3600, 1}},
        {"dial-up on a serial line, plain text",
         "1\r\n4\r\n57600\r\nBoard\r\n3\r\njohn o'brien-smith\r\nJOB\r\n10\r\n15\r\n0\r\n1\r\n",
         {57600, "John O'Brien-Smith", "JOB", 10, 900, 0}},
        {"local logon: no caller on the line whatever the speed",
         "0\r\n0\r\n115200\r\nBoard\r\n1\r\nSam Sysop\r\nSysop\r\n255\r\n1440\r\n1\r\n0\r\n",
         {0, "Sam Sysop", "Sysop", 255, 1440 * 60, 1}},
        {"telnet with a speed of 0 stays remote",
         "2\r\n-1\r\n0\r\nBoard\r\n1\r\nMary Smith\r\nmary\r\n30\r\n60\r\n2\r\n1\r\n",
         {38400, "Mary Smith", "mary", 30, 3600, 2}},
        {"no real name: the handle",
         "2\n-1\n115200\nBoard\n1\n\nDARK star\n30\n60\n3\n1\n",
         {115200, "Dark Star", "DARK star", 30, 3600, 3}},
        {"no handle: the real name",
         "2\n-1\n115200\nBoard\n1\nmary smith\n\n30\n60\n1\n1\n",
         {115200, "Mary Smith", "Mary Smith", 30, 3600, 1}},
        {"bad numbers",
         "2\n-1\nfast\nBoard\n1\nMary Smith\nmary\n30x\n60 \nANSI\n1\n",
         {38400, "Mary Smith", "mary", 0, 0, 0}},
        {"short file: no name and no time",
         "2\n-1\n115200\nBoard\n1\n",
         {115200, "", "", 0, 0, 0}},
        {"long name cut at 35",
         "2\n-1\n115200\nBoard\n1\nMARY-ELIZABETH WORTHINGTON-SMYTHE-FEATHERSTONEHAUGH\n"
         "THE VERY LONG HANDLE OF THIS CALLER, CUT\n30\n60\n1\n1\n",
         {115200, "Mary-Elizabeth Worthington-Smythe-F", "THE VERY LONG HANDLE OF THIS CALLER", 30,
          3600, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallFakes();
        InitDoorDriver();
        dir.Write("door32.sys", c.text);
        ReadDoor32File("DOOR32.SYS");
        EXPECT_EQ(DoorSession.StatusCode, StatusOk);
        ExpectDoor32Fields(c.fields);
    }
    EXPECT_EQ(DoorSession.BbsName, "Board");
    // Nothing in the file for these: they keep their defaults.
    EXPECT_EQ(DoorSession.SysOpName, "SysOp");
    EXPECT_EQ(DoorSession.UserLocation, "");
}

TEST_F(DropFile, EmptyDoor32FileIsALocalSessionAndAMissingOneChangesNothing)
{
    dir.Write("DOOR32.SYS", "");
    DoorSession.BaudRate = 9600;
    ReadDoor32File("DOOR32.SYS");
    EXPECT_EQ(DoorSession.BaudRate, 0);
    EXPECT_EQ(DoorSession.UserName, "");

    DoorSession.UserName = "Kept Name";
    DoorSession.BaudRate = 9600;
    ReadDoor32File("node9\\DOOR32.SYS");
    EXPECT_EQ(DoorSession.StatusCode, StatusFileNotOpened);
    EXPECT_EQ(DoorSession.UserName, "Kept Name");
    EXPECT_EQ(DoorSession.BaudRate, 9600);
}

// A caller must land on the one record whichever file the BBS was set to
// write.
TEST_F(DropFile, OneCallerHasOneNameThroughEitherFile)
{
    auto lines = TypicalLines();
    lines[6] = "mary";
    lines[7] = "SMITH";
    dir.Write("DORINFO1.DEF", Join(lines, "\r\n"));
    ReadDropFileNamed("DORINFO1.DEF");
    const std::string throughDorinfo = DoorSession.UserName;

    dir.Write("DOOR32.SYS", "2\n-1\n115200\nBoard\n1\nMARY smith\nmary\n30\n60\n1\n1\n");
    ReadDropFileNamed("DOOR32.SYS");
    EXPECT_EQ(DoorSession.UserName, throughDorinfo);
    EXPECT_EQ(throughDorinfo, "Mary Smith");
}

TEST_F(DropFile, TheFileNameSaysTheFormat)
{
    const std::pair<const char*, bool> cases[] = {
        {"DOOR32.SYS", true},           {"door32.sys", true},
        {"node2\\Door32.Sys", true},    {"/srv/bbs/temp/node2/door32.sys", true},
        {"DORINFO2.DEF", false},        {"node2/DORINFO1.DEF", false},
        {"DOOR32.SYS.BAK", false},      {"MYDOOR32.SYS", false},
        {"door32.sys/DORINFO1.DEF", false},
    };
    for (const auto& [name, door32] : cases)
        EXPECT_EQ(IsDoor32Name(name), door32) << name;

    // The same lines read both ways: the BBS name is line 1 of a DORINFO
    // file and line 4 of DOOR32.SYS.
    const std::string text = Join(TypicalLines(), "\r\n");
    dir.Write("node2/DORINFO2.DEF", text);
    dir.Write("node2/door32.sys", text);
    ReadDropFileNamed("node2\\DORINFO2.DEF");
    EXPECT_EQ(DoorSession.BbsName, "Night Owl Bbs");
    ReadDropFileNamed("node2/DOOR32.SYS");
    EXPECT_EQ(DoorSession.BbsName, "Com2");
}

}  // namespace
