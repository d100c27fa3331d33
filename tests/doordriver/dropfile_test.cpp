/*
 * Checks how the driver turns the drop files of BBS software, DORINFO, DOOR32.SYS, DOOR.SYS and
 * CHAIN.TXT, into the fields of the one global DoorSession record. A test writes a file into its
 * scratch directory, calls a reader and compares the record with what the file should give. The
 * readers return nothing: failure shows in StatusCode alone. The record outlives a read, so
 * InstallFakes and then InitDoorDriver must run before a case that counts on default values. Most
 * tables change a few lines of a sound file, so that each row shows one rule.
 */
#include <gtest/gtest.h>

#include <vector>

#include "doordriver/dropfile.h"
#include "doordriver/init.h"
#include "doordriver/session.h"
#include "tests/fakes/fakes.h"

namespace {

std::vector<std::string> TypicalLines()
{
    return {"NIGHT OWL BBS", "JAMES", "HOLLOWAY", "COM2", "38400 BAUD,N,8,1", " 0",
            "JOHN", "SMITH", "SPRINGFIELD, IL", "1", "100", "45"};
}

// The last line gets its line end too, so a joined file never stops in the middle of a line.
std::string Join(const std::vector<std::string>& lines, const std::string& end)
{
    std::string text;
    for (const auto& line : lines)
        text += line + end;
    return text;
}

// The fixture shared by the tests of all four formats, not just DORINFO.
class DropFile : public ::testing::Test {
protected:
    ScratchDirectory dir;
    void SetUp() override
    {
        // The fakes go in before the driver is initialised, the same order the tables below repeat
        // for each case.
        InstallFakes();
        InitDoorDriver();
    }
    // The typical file with one line replaced (1-based), read back.
    void ReadWithLine(int number, const std::string& text)
    {
        auto lines = TypicalLines();
        // The number must lie between 1 and 12, as nothing checks it. The record is not reset
        // here, so in a loop of calls each read has to overwrite what the one before it left.
        lines[number - 1] = text;
        dir.Write("DORINFO1.DEF", Join(lines, "\r\n"));
        ReadDropFile("");
    }
};

// The values that TypicalLines must give, whatever the line ends or the case of the file name.
void ExpectTypicalFields()
{
    const DoorSessionRecord& s = DoorSession;
    EXPECT_EQ(s.BbsName, "Night Owl Bbs");
    EXPECT_EQ(s.SysOpName, "James Holloway");
    EXPECT_EQ(s.ComPort, 2);
    EXPECT_EQ(s.BaudRate, 38400);
    EXPECT_EQ(s.UserName, "John Smith");
    // A DORINFO file has no line for an alias, so the name stands for both.
    EXPECT_EQ(s.UserAlias, "John Smith");
    EXPECT_EQ(s.GraphicsMode, 1);
    // The file counts minutes, the record seconds: 45 becomes 2700.
    EXPECT_EQ(s.SecondsLeft, 45 * 60);
}

TEST_F(DropFile, ReadsEveryFieldAndLeavesStatusAlone)
{
    // Lines after the twelfth must be passed over without harm.
    dir.Write("DORINFO1.DEF", Join(TypicalLines(), "\r\n") + "extra line\r\nmore\r\n");
    // An error code is set beforehand, to show that a good read does not clear it to StatusOk.
    // Whoever wants to judge a read by its status has to start from a known one.
    DoorSession.StatusCode = StatusNotOpen;
    ReadDropFile("");
    ExpectTypicalFields();
    EXPECT_EQ(DoorSession.StatusCode, StatusNotOpen);
    // Reading the file only fills in fields; it does not mark the session as initialised.
    EXPECT_FALSE(DoorSession.Initialised);
}

// Linux BBS software writes the file with LF line ends and often in lower
// case; either way the caller must not come out nameless.
TEST_F(DropFile, FoundAndReadWhateverTheLineEndsAndNameCase)
{
    struct Case {
        const char* fileName;
        // ReadDropFile takes a directory, with its trailing backslash, and adds the file name
        // itself. Empty means the current directory.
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
        // Each case has a directory to itself. In a shared one, a file from an earlier case could
        // be found under the other spelling and hide a failure.
        ScratchDirectory own;
        InstallFakes();
        InitDoorDriver();
        own.Write(c.fileName, Join(TypicalLines(), c.lineEnd));
        ReadDropFile(c.path);
        // InitDoorDriver has just run, so any other status must come from this read.
        EXPECT_EQ(DoorSession.StatusCode, StatusOk);
        ExpectTypicalFields();
    }
}

// "COM10" gives 1, since only the "1" after "COM" is looked at. A missing or non-digit fourth
// character gives 0, and "COM" coming after "COM10" shows that the old port does not linger.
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

// What stands before the blank must be a number as a whole. " 2400 N81" starts with its blank, so
// nothing is left and the speed is 0; "2400,N,8,1" has no blank and fails as one piece.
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

// Unlike the speed, these lines are not cut at a blank: "1 " and "60 " are no numbers and count as
// 0.
TEST_F(DropFile, NumberLines)
{
    struct Case {
        int line;
        const char* text;
        // The graphics mode keeps only the low byte: 256 becomes 0 and 258 becomes 2. Minutes may
        // be negative, -5 giving -300 seconds, and a product too large for 32 bits stops at
        // INT32_MAX. The column a row does not touch shows the typical file's value, 1 or 2700.
        int32_t graphics, seconds;
    } cases[] = {
        {10, "256", 0, 2700},
        {10, "258", 2, 2700},
        {10, "1 ", 0, 2700},
        {12, "-5", 1, -300},
        {12, "60 ", 1, 0},
        {12, "2147483647", 1, INT32_MAX},
    };
    for (const Case& c : cases) {
        ReadWithLine(c.line, c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DoorSession.GraphicsMode, c.graphics);
        EXPECT_EQ(DoorSession.SecondsLeft, c.seconds);
    }
}

// First and last name are joined with one blank, which goes away again if the last name is empty.
// Capitals start the name and follow a blank, a hyphen or an apostrophe. The cut comes at 35
// characters, counted over the joined name: "Mary-Elizabeth " takes 15 and leaves 20 for the rest.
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
        // The same pair also goes into the SysOp's lines, which must follow the same rules.
        lines[1] = c.first;
        lines[2] = c.last;
        dir.Write("DORINFO1.DEF", Join(lines, "\r\n"));
        ReadDropFile("");
        EXPECT_EQ(DoorSession.UserName, c.name);
        EXPECT_EQ(DoorSession.UserAlias, c.name);
        EXPECT_EQ(DoorSession.SysOpName, c.name);
    }

    ReadWithLine(1, "THE VERY LONG NAMED BULLETIN BOARDS SYSTEM");
    // Exactly 35 characters, so the cut falls just before the blank and " SYSTEM" is lost.
    EXPECT_EQ(DoorSession.BbsName, "The Very Long Named Bulletin Boards");
}

TEST_F(DropFile, ShortFileReadsMissingLinesAsEmpty)
{
    // A value that could not come from the file, so the 0 expected below proves that the missing
    // line was read as empty and not skipped.
    DoorSession.SecondsLeft = 999;
    auto lines = TypicalLines();
    lines.resize(9);
    dir.Write("DORINFO1.DEF", Join(lines, "\r\n"));
    ReadDropFile("");
    EXPECT_EQ(DoorSession.UserName, "John Smith");
    EXPECT_EQ(DoorSession.GraphicsMode, 0);
    EXPECT_EQ(DoorSession.SecondsLeft, 0);
    EXPECT_EQ(DoorSession.StatusCode, StatusOk);
}

// The fields are given values of their own first, so that a reader which cleared the record before
// it tried to open the file would be caught.
TEST_F(DropFile, MissingFileChangesNothingButTheStatus)
{
    DoorSession.UserName = "Kept Name";
    DoorSession.ComPort = 3;
    DoorSession.BaudRate = 9600;
    DoorSession.SecondsLeft = 120;
    // Another node's file lies in the same directory and must not be taken instead.
    dir.Write("DORINFO2.DEF", Join(TypicalLines(), "\r\n"));
    ReadDropFile("");
    EXPECT_EQ(DoorSession.StatusCode, StatusFileNotOpened);
    EXPECT_EQ(DoorSession.UserName, "Kept Name");
    // Never set in this test, so like the SysOp's name below it must still have its default.
    EXPECT_EQ(DoorSession.UserAlias, "");
    EXPECT_EQ(DoorSession.ComPort, 3);
    EXPECT_EQ(DoorSession.BaudRate, 9600);
    EXPECT_EQ(DoorSession.SecondsLeft, 120);
    EXPECT_EQ(DoorSession.SysOpName, "SysOp");
}

}  // namespace

namespace {

// What one DOOR32.SYS case should leave in the record. The port is missing here because it is the
// same for all of them.
struct Door32Fields {
    int32_t BaudRate;
    const char* UserName;
    const char* UserAlias;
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
    EXPECT_EQ(s.SecondsLeft, f.SecondsLeft);
    // Widened to int because gtest prints a value of one byte as a character, which makes a
    // failure hard to read.
    EXPECT_EQ(int{s.GraphicsMode}, f.Graphics);
}

// DOOR32.SYS files as BBS software writes them, and the ways they go wrong.
TEST_F(DropFile, Door32FilesAsBbsSoftwareWritesThem)
{
    struct Case {
        const char* what;
        std::string text;
        // The real name is put into proper case, but the handle stays as typed unless it has to
        // serve as the name: "DARK star" gives the name "Dark Star" and keeps its alias. Terminal
        // values 0 to 3 become the graphics mode as they are, 4 comes out as 1 and the word "ANSI"
        // as 0.
        Door32Fields fields;
    } cases[] = {
        {"telnet, LF ends, max graphics",
         "2\n-1\n115200\nDravgate Test BBS\n1\nMary Smith\nmary\n30\n546\n1\n2\n",
         {115200, "Mary Smith", "mary", 546 * 60, 1}},
        {"telnet, CR LF ends, socket handle, capitals",
         "2\r\n1234\r\n38400\r\nNIGHT OWL BBS\r\n17\r\nMARY SMITH\r\nMaryS\r\n20\r\n60\r\n4\r\n1\r\n",
         {38400, "Mary Smith", "MaryS", 3600, 1}},
        {"dial-up on a serial line, plain text",
         "1\r\n4\r\n57600\r\nBoard\r\n3\r\njohn o'brien-smith\r\nJOB\r\n10\r\n15\r\n0\r\n1\r\n",
         {57600, "John O'Brien-Smith", "JOB", 900, 0}},
        {"local logon: no caller on the line whatever the speed",
         "0\r\n0\r\n115200\r\nBoard\r\n1\r\nSam Sysop\r\nSysop\r\n255\r\n1440\r\n1\r\n0\r\n",
         {0, "Sam Sysop", "Sysop", 1440 * 60, 1}},
        // WWIV writes the time left in seconds; every other board minutes.
        {"WWIV: seconds left",
         "2\r\n-1\r\n38400\r\nWWIV 5.9.0\r\n5\r\nMary Smith\r\nmary\r\n30\r\n3480\r\n1\r\n1\r\n",
         {38400, "Mary Smith", "mary", 3480, 1}},
        {"a board named after WWIV elsewhere in its name: minutes",
         "2\r\n-1\r\n38400\r\nMy WWIV Fans\r\n5\r\nMary Smith\r\nmary\r\n30\r\n58\r\n1\r\n1\r\n",
         {38400, "Mary Smith", "mary", 3480, 1}},
        {"telnet with a speed of 0 stays remote",
         "2\r\n-1\r\n0\r\nBoard\r\n1\r\nMary Smith\r\nmary\r\n30\r\n60\r\n2\r\n1\r\n",
         {38400, "Mary Smith", "mary", 3600, 2}},
        {"no real name: the handle",
         "2\n-1\n115200\nBoard\n1\n\nDARK star\n30\n60\n3\n1\n",
         {115200, "Dark Star", "DARK star", 3600, 3}},
        {"no handle: the real name",
         "2\n-1\n115200\nBoard\n1\nmary smith\n\n30\n60\n1\n1\n",
         {115200, "Mary Smith", "Mary Smith", 3600, 1}},
        {"bad numbers",
         "2\n-1\nfast\nBoard\n1\nMary Smith\nmary\n30x\n60 \nANSI\n1\n",
         {38400, "Mary Smith", "mary", 0, 0}},
        {"short file: no name and no time",
         "2\n-1\n115200\nBoard\n1\n",
         {115200, "", "", 0, 0}},
        {"long name cut at 35",
         "2\n-1\n115200\nBoard\n1\nMARY-ELIZABETH WORTHINGTON-SMYTHE-FEATHERSTONEHAUGH\n"
         "THE VERY LONG HANDLE OF THIS CALLER, CUT\n30\n60\n1\n1\n",
         {115200, "Mary-Elizabeth Worthington-Smythe-F", "THE VERY LONG HANDLE OF THIS CALLER",
          3600, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallFakes();
        InitDoorDriver();
        // Written in small letters and asked for in capitals, so each case also checks that the
        // case of the name does not matter. The file of the case before is replaced.
        dir.Write("door32.sys", c.text);
        ReadDoor32File("DOOR32.SYS");
        EXPECT_EQ(DoorSession.StatusCode, StatusOk);
        ExpectDoor32Fields(c.fields);
    }
    // The record still holds the last case, whose fourth line is "Board".
    EXPECT_EQ(DoorSession.BbsName, "Board");
    // Nothing in the file for these: they keep their defaults.
    EXPECT_EQ(DoorSession.SysOpName, "SysOp");
}

TEST_F(DropFile, EmptyDoor32FileIsALocalSessionAndAMissingOneChangesNothing)
{
    // An empty file can still be opened, so it is read as a file of empty lines. No connection
    // type means a local session, and the speed of 9600 is overwritten with 0.
    dir.Write("DOOR32.SYS", "");
    DoorSession.BaudRate = 9600;
    ReadDoor32File("DOOR32.SYS");
    EXPECT_EQ(DoorSession.BaudRate, 0);
    EXPECT_EQ(DoorSession.UserName, "");

    DoorSession.UserName = "Kept Name";
    DoorSession.BaudRate = 9600;
    // A file that is not there leaves the fields as they were and reports itself in the status
    // alone, just as ReadDropFile does.
    ReadDoor32File("node9\\DOOR32.SYS");
    EXPECT_EQ(DoorSession.StatusCode, StatusFileNotOpened);
    EXPECT_EQ(DoorSession.UserName, "Kept Name");
    EXPECT_EQ(DoorSession.BaudRate, 9600);
}

// A caller must land on the one record whichever file the BBS was set to
// write.
TEST_F(DropFile, OneCallerHasOneNameThroughEitherFile)
{
    // The two files spell the name in different mixtures of case, and each reader has to bring it
    // to the same form by itself.
    auto lines = TypicalLines();
    lines[6] = "mary";
    lines[7] = "SMITH";
    dir.Write("DORINFO1.DEF", Join(lines, "\r\n"));
    ReadDropFileNamed("DORINFO1.DEF");
    // A copy, because the second read overwrites the record.
    const std::string throughDorinfo = DoorSession.UserName;

    dir.Write("DOOR32.SYS", "2\n-1\n115200\nBoard\n1\nMARY smith\nmary\n30\n60\n1\n1\n");
    ReadDropFileNamed("DOOR32.SYS");
    EXPECT_EQ(DoorSession.UserName, throughDorinfo);
    EXPECT_EQ(throughDorinfo, "Mary Smith");
}

TEST_F(DropFile, TheFileNameSaysTheFormat)
{
    using K = DropFileKind;
    // Only the part after the last slash or backslash counts, and it must match as a whole, in any
    // case. "MYDOOR32.SYS", "DOOR32.SYS.BAK" and "DOOR.SYS " with its trailing blank are therefore
    // unknown. DORINFO allows any node number, or none, before ".DEF". A directory called
    // door32.sys does not decide the kind of the file inside it.
    const std::pair<const char*, DropFileKind> cases[] = {
        {"DOOR32.SYS", K::Door32},         {"door32.sys", K::Door32},
        {"node2\\Door32.Sys", K::Door32},  {"/srv/bbs/temp/node2/door32.sys", K::Door32},
        {"DORINFO2.DEF", K::Dorinfo},      {"node2/dorinfo1.def", K::Dorinfo},
        {"DORINFO.DEF", K::Dorinfo},       {"DORINFO10.DEF", K::Dorinfo},
        {"DOOR.SYS", K::DoorSys},          {"node1\\door.sys", K::DoorSys},
        {"CHAIN.TXT", K::Chain},           {"/bbs/temp1/Chain.Txt", K::Chain},
        {"DOOR32.SYS.BAK", K::Unknown},    {"MYDOOR32.SYS", K::Unknown},
        {"door32.sys/DORINFO1.DEF", K::Dorinfo},
        {"DORINFO1.DEF/x", K::Unknown},    {"DORINFO1.TXT", K::Unknown},
        {"DORINFO.DE", K::Unknown},        {"CALLINFO.BBS", K::Unknown},
        {"PCBOARD.SYS", K::Unknown},       {"DOOR.SYS ", K::Unknown},
        {"", K::Unknown},                  {"node1/", K::Unknown},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(DropFileKindOf(name), kind) << name;

    // The same lines read both ways: the BBS name is line 1 of a DORINFO
    // file and line 4 of DOOR32.SYS.
    const std::string text = Join(TypicalLines(), "\r\n");
    // Identical contents under two names, so any difference in the result comes from the name
    // alone.
    dir.Write("node2/DORINFO2.DEF", text);
    dir.Write("node2/door32.sys", text);
    ReadDropFileNamed("node2\\DORINFO2.DEF");
    EXPECT_EQ(DoorSession.BbsName, "Night Owl Bbs");
    ReadDropFileNamed("node2/DOOR32.SYS");
    EXPECT_EQ(DoorSession.BbsName, "Com2");
}

}  // namespace

namespace {

// The caller's side of the record, compared in the same way for several formats. Port, BBS and
// SysOp are checked by the tests themselves where they matter.
struct CallerFields {
    const char* UserName;
    const char* UserAlias;
    int Graphics;
    int32_t SecondsLeft;
    int32_t BaudRate;
};

void ExpectCaller(const CallerFields& f)
{
    const DoorSessionRecord& s = DoorSession;
    EXPECT_EQ(s.UserName, f.UserName);
    EXPECT_EQ(s.UserAlias, f.UserAlias);
    // The braces widen the mode to int and would not compile if a value could be lost.
    EXPECT_EQ(int{s.GraphicsMode}, f.Graphics);
    EXPECT_EQ(s.SecondsLeft, f.SecondsLeft);
    EXPECT_EQ(s.BaudRate, f.BaudRate);
}

// The files WWIV 5.9 wrote for one telnet caller (handle ROBIN HOOD, real
// name Robert Locksley, 9 minutes left, ANSI), read under their own names.
TEST_F(DropFile, FilesAsWwivWroteThem)
{
    struct Case {
        const char* file;
        CallerFields fields;
    } cases[] = {
        // Aliases allowed: DORINFO carries the handle alone.
        {"dorinfo1.def", {"Robin Hood", "Robin Hood", 1, 540, 38400}},
        // WWIV writes DOOR32.SYS's time left in seconds: the same nine
        // minutes as the others.
        {"door32.sys", {"Robert Locksley", "ROBIN HOOD", 1, 540, 0}},
        {"door.sys", {"Robert Locksley", "ROBIN HOOD", 1, 540, 38400}},
        {"chain.txt", {"Robert Locksley", "ROBIN HOOD", 1, 600, 38400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        InstallFakes();
        InitDoorDriver();
        // DRAV_SOURCE_DIR has to be a string literal, as it is joined to the text after it by the
        // compiler. The fixtures are read where they lie in the source tree, not copied to the
        // scratch directory.
        ReadDropFileNamed(std::string(DRAV_SOURCE_DIR "/tests/fixtures/wwiv/") + c.file);
        EXPECT_EQ(DoorSession.StatusCode, StatusOk);
        ExpectCaller(c.fields);
    }
    // These come from chain.txt, the last case of the loop. A case added after it would change
    // what is checked here.
    EXPECT_EQ(DoorSession.BbsName, "Second Bbs Test");
    EXPECT_EQ(DoorSession.SysOpName, "Sam Sysop");

    // Another BBS's files are never read as one of these.
    for (const char* other : {"callinfo.bbs", "pcboard.sys"}) {
        InstallFakes();
        InitDoorDriver();
        ReadDropFileNamed(std::string(DRAV_SOURCE_DIR "/tests/fixtures/wwiv/") + other);
        // A file of an unknown kind gets the same status as one that could not be opened, and no
        // caller's name is taken from it.
        EXPECT_EQ(DoorSession.StatusCode, StatusFileNotOpened) << other;
        EXPECT_EQ(DoorSession.UserName, "") << other;
    }
}

std::vector<std::string> DoorSysLines()
{
    std::vector<std::string> lines(52);
    lines[0] = "COM2:";
    lines[1] = "19200";
    lines[3] = "3";
    lines[9] = "MARY SMITH";
    lines[10] = "SPRINGFIELD, IL";
    lines[14] = "30";
    lines[17] = "1200";
    lines[18] = "20";
    lines[19] = "GR";
    lines[34] = "SAM SYSOP";
    lines[35] = "marys";
    return lines;
}

TEST_F(DropFile, DoorSysLinesAndTheirCuts)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> lines;  // 1-based line, its text
        // For the graphics line "GR" in either case gives mode 1, while "NG" and "7E" give 0. A
        // missing name is filled from the alias in proper case, and a missing alias from the name.
        CallerFields fields;
        int32_t port;
    } cases[] = {
        {"as written", {}, {"Mary Smith", "marys", 1, 1200, 19200}, 2},
        {"port without a colon", {{1, "COM1"}}, {"Mary Smith", "marys", 1, 1200, 19200}, 1},
        {"local logon", {{1, "COM0:"}, {2, "0"}}, {"Mary Smith", "marys", 1, 1200, 0}, 0},
        {"speed with a word after it", {{2, "38400 BAUD"}}, {"Mary Smith", "marys", 1, 1200, 38400}, 2},
        {"seconds not a number: the minutes", {{18, "n/a"}}, {"Mary Smith", "marys", 1, 1200, 19200}, 2},
        {"no seconds: the minutes", {{18, ""}, {19, "7"}}, {"Mary Smith", "marys", 1, 420, 19200}, 2},
        {"zero seconds are seconds", {{18, "0"}}, {"Mary Smith", "marys", 1, 0, 19200}, 2},
        {"plain", {{20, "NG"}}, {"Mary Smith", "marys", 0, 1200, 19200}, 2},
        {"7-bit plain", {{20, "7E"}}, {"Mary Smith", "marys", 0, 1200, 19200}, 2},
        {"graphics in small letters", {{20, "gr"}}, {"Mary Smith", "marys", 1, 1200, 19200}, 2},
        {"no alias: the name", {{36, ""}}, {"Mary Smith", "Mary Smith", 1, 1200, 19200}, 2},
        {"no name: the alias", {{10, ""}}, {"Marys", "marys", 1, 1200, 19200}, 2},
        {"long name cut at 35",
         {{10, "MARY-ELIZABETH WORTHINGTON-SMYTHE-FEATHERSTONEHAUGH"}},
         {"Mary-Elizabeth Worthington-Smythe-F", "marys", 1, 1200, 19200}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallFakes();
        InitDoorDriver();
        auto lines = DoorSysLines();
        // The numbers in the table count from 1 and must not go beyond the 52 lines.
        for (const auto& [number, text] : c.lines)
            lines[static_cast<size_t>(number - 1)] = text;
        dir.Write("DOOR.SYS", Join(lines, "\n"));
        ReadDropFileNamed("door.sys");
        EXPECT_EQ(DoorSession.StatusCode, StatusOk);
        ExpectCaller(c.fields);
        EXPECT_EQ(DoorSession.ComPort, c.port);
        EXPECT_EQ(DoorSession.SysOpName, "Sam Sysop");
    }

    // The 31-line original ends before the SysOp and the alias.
    InstallFakes();
    InitDoorDriver();
    auto lines = DoorSysLines();
    lines.resize(31);
    dir.Write("DOOR.SYS", Join(lines, "\r\n"));
    ReadDropFileNamed("DOOR.SYS");
    ExpectCaller({"Mary Smith", "Mary Smith", 1, 1200, 19200});
    EXPECT_EQ(DoorSession.SysOpName, "SysOp");

    // A file that ends early leaves the caller nameless, and no crash.
    InstallFakes();
    InitDoorDriver();
    lines.resize(5);
    dir.Write("DOOR.SYS", Join(lines, "\r\n"));
    ReadDropFileNamed("DOOR.SYS");
    ExpectCaller({"", "", 0, 0, 19200});
}

TEST_F(DropFile, ChainLinesAndTheirCuts)
{
    struct Case {
        const char* what;
        // The short file is imitated by emptying the lines it would lack; the vector itself keeps
        // its 23 lines.
        std::vector<std::pair<int, std::string>> lines;
        CallerFields fields;
    } cases[] = {
        {"as written", {}, {"Mary Smith", "MARY", 1, 1800, 57600}},
        {"local", {{15, "0"}}, {"Mary Smith", "MARY", 1, 1800, 0}},
        {"remote with no speed", {{20, "0"}}, {"Mary Smith", "MARY", 1, 1800, 38400}},
        // Not 38400, which a remote caller gets for a speed not read at all.
        {"speed with a word after it", {{20, "19200 BAUD"}}, {"Mary Smith", "MARY", 1, 1800, 19200}},
        {"plain", {{14, "0"}}, {"Mary Smith", "MARY", 0, 1800, 57600}},
        {"seconds with a fraction", {{16, "  59.99"}}, {"Mary Smith", "MARY", 1, 59, 57600}},
        {"seconds not a number", {{16, "lots"}}, {"Mary Smith", "MARY", 1, 0, 57600}},
        {"no real name: the handle", {{3, ""}}, {"Mary", "MARY", 1, 1800, 57600}},
        {"no handle: the real name", {{2, ""}, {3, "mary SMITH"}}, {"Mary Smith", "Mary Smith", 1, 1800, 57600}},
        {"short file", {{12, ""}, {13, ""}, {14, ""}, {15, ""}, {16, ""}, {20, ""}, {22, ""}, {23, ""}},
         {"Mary Smith", "MARY", 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallFakes();
        InitDoorDriver();
        std::vector<std::string> lines = {"7", "MARY", "Mary Smith", "", "0", "N", "100.00", "Never.",
                                          "80", "25", "20", "0", "0", "1", "1", "   1800.00",
                                          "", "", "", "57600", "1", "NIGHT OWL", "SAM SYSOP"};
        for (const auto& [number, text] : c.lines)
            lines[static_cast<size_t>(number - 1)] = text;
        dir.Write("chain.txt", Join(lines, "\n"));
        ReadDropFileNamed("CHAIN.TXT");
        EXPECT_EQ(DoorSession.StatusCode, StatusOk);
        ExpectCaller(c.fields);
    }
    EXPECT_EQ(DoorSession.BbsName, "");
    EXPECT_EQ(DoorSession.SysOpName, "SysOp");
    EXPECT_EQ(DoorSession.ComPort, 1);
}

}  // namespace
