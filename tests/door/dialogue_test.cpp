// The dialogue, driven through whole runs on the test doubles: what the
// caller receives byte for byte, what the SysOp sees, the log and DRAV.DAT.
#include <gtest/gtest.h>

#include <optional>

#include "common/records.h"
#include "doordriver/session.h"
#include "platform/screen.h"
#include "tests/door/doorrun.h"

namespace {

using Dialogue = DoorRun;

const std::string Rule78(78, '\xC4');
const std::string Known = "John Smith";

// A DRAV.DAT that knows John Smith by the maiden name QUIMBY.
std::string KnownCallerFile()
{
    return RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, "Mary Jones", "ABBOTT") +
           RecordBytes(BannerLine, Known, "QUIMBY");
}

// Index of the first link call of the function at or after from; -1 if none.
int FindCall(const FakeLink& link, int function, int arg = -2, size_t from = 0)
{
    for (size_t i = from; i < link.Calls.size(); ++i)
        if (link.Calls[i].Function == function && (arg == -2 || link.Calls[i].Argument == arg))
            return static_cast<int>(i);
    return -1;
}

int LastCall(const FakeLink& link, int function)
{
    for (size_t i = link.Calls.size(); i-- > 0;)
        if (link.Calls[i].Function == function)
            return static_cast<int>(i);
    return -1;
}

TEST_F(Dialogue, EnrolsANewCallerAndAsksAgainAfterAnEmptyAnswer)
{
    Dir.Write("DORINFO1.DEF", DropFileText({}));
    Fx->Link.Send("\r", 5000);
    Fx->Link.Send("quimby\r", 10000);
    EXPECT_EQ(Run(), 0);

    Wire w(1);
    w.Clear().TitleBox(DoorCredit).EnrolmentText();
    w.EnrolmentPrompt();                         // the empty answer
    w.EnrolmentPrompt().Echo("quimby").Clear();  // asked again; the end
    EXPECT_EQ(Fx->Link.Sent, w.Bytes);

    const std::string dat = Dir.Read("DRAV.DAT");
    ASSERT_EQ(dat.size(), 2u * 152);
    EXPECT_EQ(dat.substr(0, 152), RecordBytes(BannerLine, "", ""));
    auto added = RecordAt(dat, 1);
    EXPECT_EQ(added.Banner, BannerLine);
    EXPECT_EQ(added.Account, Known);
    EXPECT_EQ(added.Maiden, "QUIMBY");

    auto log = LogLines();
    std::vector<std::string> expected = LogHeader();
    expected.push_back(Entry(": Information Not Found..  Prompting for Information.."));
    expected.push_back(Entry(": New Maiden Name Recorded for New User.."));
    expected.push_back(Rule78);
    EXPECT_EQ(log, expected);

    // Port COM1 is FOSSIL port 0; the line stays up for the BBS.
    for (auto& call : Fx->Link.Calls)
        ASSERT_EQ(call.Port, 0);
    EXPECT_EQ(FindCall(Fx->Link, 0x06), -1);
    auto fns = Fx->Link.Functions();
    ASSERT_GE(fns.size(), 2u);
    EXPECT_EQ(fns[fns.size() - 2], 0x08);
    EXPECT_EQ(fns.back(), 0x05);
}

struct VerifyCase {
    const char* Name;
    std::vector<std::string> Answers;  // typed in small letters
    std::vector<std::string> Entries;  // log entries after the header
    bool Fails;
    std::vector<int> Pauses;           // the dialogue's waits, in ms
};

// The waits from the caller's first key to the session's end.
std::vector<int> DialoguePauses(const FakeJournal& journal)
{
    std::vector<int> pauses;
    bool started = false;
    for (const auto& e : journal.Events) {
        if (e.rfind("link 02", 0) == 0)
            started = true;
        else if (e.rfind("link 08", 0) == 0)
            break;
        else if (started && e.rfind("wait ", 0) == 0)
            pauses.push_back(std::stoi(e.substr(5)));
    }
    return pauses;
}

class Verification : public DoorRun, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(Verification, AsksForTheMaidenNameOnRecord)
{
    const VerifyCase& v = GetParam();
    Dir.Write("DORINFO1.DEF", DropFileText({}));
    Dir.Write("DRAV.DAT", KnownCallerFile());
    int64_t at = 10000;
    for (auto& answer : v.Answers) {
        Fx->Link.Send(answer + "\r", at);
        at += 10000;
    }
    if (v.Fails)
        Fx->Link.Send("x", at);  // the key at "Press Any Key to LogOff"
    EXPECT_EQ(Run(), v.Fails ? ExitNotVerified : ExitVerified);

    Wire w(1);
    w.Clear().TitleBox(DoorCredit);
    for (size_t i = 0; i < v.Answers.size(); ++i) {
        w.VerificationPrompt(3 - static_cast<int>(i)).Echo(v.Answers[i]);
        if (v.Answers[i] == "quimby")
            w.Correct(ThanksCredit);
        else
            w.Incorrect();
    }
    if (v.Fails)
        w.ThreeStrikes(DoorCredit);
    w.Clear();
    EXPECT_EQ(Fx->Link.Sent, w.Bytes);
    EXPECT_EQ(DialoguePauses(Fx->Journal), v.Pauses);

    std::vector<std::string> expected = LogHeader();
    for (auto& e : v.Entries)
        expected.push_back(Entry(e));
    expected.push_back(Rule78);
    EXPECT_EQ(LogLines(), expected);

    // The answer on record reaches neither the caller nor the log.
    EXPECT_EQ(Fx->Link.Sent.find("QUIMBY"), std::string::npos);
    EXPECT_EQ(Dir.Read("DRAV.LOG").find("QUIMBY"), std::string::npos);
    EXPECT_EQ(Dir.Read("DRAV.DAT"), KnownCallerFile());

    int dtr = FindCall(Fx->Link, 0x06);
    if (!v.Fails) {
        EXPECT_EQ(dtr, -1);
        return;
    }
    // DTR goes down once the caller has pressed the key, before the end.
    ASSERT_NE(dtr, -1);
    EXPECT_EQ(Fx->Link.Calls[dtr].Argument, 0);
    EXPECT_GT(dtr, LastCall(Fx->Link, 0x02));
    EXPECT_GT(FindCall(Fx->Link, 0x05), dtr);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, Verification,
    ::testing::Values(
        VerifyCase{"RightFirstTime", {"quimby"}, {": Correct Maiden Name Entered.."}, false,
                   {1000, 500, 1500}},
        VerifyCase{"WrongThenRight",
                   {"jones", "quimby"},
                   {": INCORRECT INFORMATION ENTERED!  Try #3", ": Correct Maiden Name Entered.."},
                   false, {1000, 1000, 500, 1500}},
        VerifyCase{"EmptyAnswerIsATry",
                   {"", "quimby"},
                   {": INCORRECT INFORMATION ENTERED!  Try #3", ": Correct Maiden Name Entered.."},
                   false, {1000, 1000, 500, 1500}},
        VerifyCase{"RightOnTheLastTry",
                   {"a", "b", "quimby"},
                   {": INCORRECT INFORMATION ENTERED!  Try #3",
                    ": INCORRECT INFORMATION ENTERED!  Try #2", ": Correct Maiden Name Entered.."},
                   false, {1000, 1000, 1000, 500, 1500}},
        VerifyCase{"ThreeWrong",
                   {"a", "b", "c"},
                   {": INCORRECT INFORMATION ENTERED!  Try #3",
                    ": INCORRECT INFORMATION ENTERED!  Try #2",
                    ": INCORRECT INFORMATION ENTERED!  Try #1",
                    ": User Failed Security Check * Carrier Dropped!"},
                   true, {1000, 1000, 1000, 1000}}),
    [](const ::testing::TestParamInfo<VerifyCase>& info) { return info.param.Name; });

TEST_F(Dialogue, SysOpLinesShowTheAnswerLocallyOnly)
{
    Dir.Write("DORINFO1.DEF", DropFileText({}));
    Dir.Write("DRAV.DAT", KnownCallerFile());
    Fx->Link.Send("quimby\r", 10000);
    std::optional<ScreenGrid> atPrompt;
    DoorHooks.RemoteKeyFilter = [&](uint8_t key) {
        if (!atPrompt)
            atPrompt = Screen;
        return key;
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(atPrompt);
    ScreenGrid after = Screen;
    Screen = *atPrompt;

    const std::string sysop = "SysOp Information Below.. (User Cannot See This)";
    EXPECT_EQ(RowText(19, 1, static_cast<int>(sysop.size())), sysop);
    EXPECT_EQ(RowText(20, 1, 79), std::string(79, '\xC4'));
    // The SysOp sees the answer on record, centred in 80 columns. The rule
    // above leaves the cursor in column 80, where the first of the 25
    // centring spaces lands.
    const std::string answer = "SysOp, Correct Name is: QUIMBY";
    EXPECT_EQ(RowText(20, 80, 80), " ");
    EXPECT_EQ(RowText(21), std::string(24, ' ') + answer + std::string(26, ' '));
    EXPECT_EQ(RowText(22, 1, 79), std::string(79, '\xC4'));
    EXPECT_EQ(RowText(5, 1, 19), "Maiden Name Found..");
    EXPECT_EQ(RowText(6, 1, 41), "You Have (3) Tries Left to Get it Right..");
    EXPECT_EQ(RowText(8, 1, 13), "Maiden Name: ");
    Screen = after;

    for (const char* secret : {"SysOp Information", "Correct Name", "QUIMBY"})
        EXPECT_EQ(Fx->Link.Sent.find(secret), std::string::npos) << secret;
}

// "Incorrect!" blinks light green on the SysOp's screen, where its erasing
// leaves the cells in that colour; the caller's colour is left alone (the
// bytes above carry no colour code for it).
TEST_F(Dialogue, TheVerdictBlinksGreenOnTheLocalScreen)
{
    Dir.Write("DORINFO1.DEF", DropFileText({}));
    Dir.Write("DRAV.DAT", KnownCallerFile());
    Fx->Link.Send("a\r", 10000);
    Fx->Link.Send("quimby\r", 20000);
    std::vector<ScreenGrid> atKey;
    DoorHooks.RemoteKeyFilter = [&](uint8_t key) {
        atKey.push_back(Screen);
        return key;
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_GE(atKey.size(), 3u);
    Screen = atKey[2];  // the second answer's first key
    EXPECT_EQ(RowText(9, 1, 10), std::string(10, ' '));
    for (int x = 1; x <= 10; ++x)
        EXPECT_EQ(AttrAt(x, 9), 0x80 | 10) << "column " << x;
    EXPECT_EQ(AttrAt(11, 9), 7);
}

TEST_F(Dialogue, TheFirstMatchingRecordInFileOrderWins)
{
    DropCaller c;
    c.Speed = "0";
    Dir.Write("DORINFO1.DEF", DropFileText(c));
    // "JOHN SMITHSON" holds the caller's name in other letter case.
    const std::string file = RecordBytes(BannerLine, "", "") +
                             RecordBytes(BannerLine, "Jane Doe", "ABBOTT") +
                             RecordBytes(BannerLine, "JOHN SMITHSON", "FIRST") +
                             RecordBytes(BannerLine, Known, "SECOND");
    Dir.Write("DRAV.DAT", file);
    Fx->Keyboard.Type("first\r", 1000);
    EXPECT_EQ(Run({"--local"}), 0);
    auto log = LogAfterHeader();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], Entry(": Correct Maiden Name Entered.."));
    EXPECT_EQ(Dir.Read("DRAV.DAT"), file);
}

// A caller's name is looked for as text: operators in it do not make an
// expression that would match someone else's record.
TEST_F(Dialogue, OperatorsInTheCallersNameAreTakenLiterally)
{
    DropCaller c;
    c.Speed = "0";
    c.First = "ZED|JANE";
    c.Last = "";
    Dir.Write("DORINFO1.DEF", DropFileText(c));
    const std::string file =
        RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, "Jane Doe", "ABBOTT");
    Dir.Write("DRAV.DAT", file);
    Fx->Keyboard.Type("quimby\r", 1000);
    EXPECT_EQ(Run({"--local"}), 0);
    auto log = LogAfterHeader();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0], Entry(": Information Not Found..  Prompting for Information.."));
    EXPECT_EQ(Dir.Read("DRAV.DAT"),
              file + RecordBytes(BannerLine, "Zed|Jane", "QUIMBY"));
}

// What the enrolment does to the records file it finds.
struct FileCase {
    const char* Name;
    std::optional<std::string> Before;  // nullopt: no file
    std::string KeptPrefix;             // bytes that must stay at the front
    size_t RecordsAfter;
    std::string NewBanner;
};

class EnrolmentFile : public DoorRun, public ::testing::WithParamInterface<FileCase> {};

TEST_P(EnrolmentFile, AppendsAfterTheLastWholeRecord)
{
    const FileCase& f = GetParam();
    DropCaller c;
    c.Speed = "0";
    Dir.Write("DORINFO1.DEF", DropFileText(c));
    if (f.Before)
        Dir.Write("DRAV.DAT", *f.Before);
    Fx->Keyboard.Type("quimby\r", 1000);
    EXPECT_EQ(Run({"--local"}), 0);
    EXPECT_FALSE(Fx->Host.ErrorOutput.size()) << Fx->Host.ErrorOutput;

    const std::string dat = Dir.Read("DRAV.DAT");
    ASSERT_EQ(dat.size(), f.RecordsAfter * 152);
    EXPECT_EQ(dat.substr(0, f.KeptPrefix.size()), f.KeptPrefix);
    if (f.KeptPrefix.empty()) {
        EXPECT_EQ(dat.substr(0, 152), RecordBytes(BannerLine, "", ""));
    }
    auto added = RecordAt(dat, f.RecordsAfter - 1);
    EXPECT_EQ(added.Banner, f.NewBanner);
    EXPECT_EQ(added.Account, Known);
    EXPECT_EQ(added.Maiden, "QUIMBY");
}

const std::string Header = RecordBytes(BannerLine, "", "");
const std::string Other = RecordBytes("An older banner", "Mary Jones", "ABBOTT");

std::string Replicated(const std::string& record, int times)
{
    std::string bytes;
    bytes.reserve(record.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        bytes += record;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, EnrolmentFile,
    ::testing::Values(
        FileCase{"Missing", std::nullopt, "", 2, BannerLine},
        // No whole record in it: it gets its header record like a missing one.
        FileCase{"Empty", std::string(), "", 2, BannerLine},
        FileCase{"ShorterThanARecord", std::string(100, 'x'), "", 2, BannerLine},
        FileCase{"HeaderOnly", Header, Header, 2, BannerLine},
        // The new record copies the banner of the record last in the file,
        // and goes over bytes that make no whole record.
        FileCase{"BannerOfTheLastRecord", Header + Other, Header + Other, 3, "An older banner"},
        FileCase{"TrailingPartRecord", Header + std::string(50, 'x'), Header, 2, BannerLine},
        // Record numbers past any 16-bit range: the scan reads them all.
        FileCase{"SeventyThousandRecords", Header + Replicated(Other, 70000),
                 Header + Replicated(Other, 70000), 70002, "An older banner"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.Name; });

TEST_F(Dialogue, LocalSessionShowsTheDialogueAndTheStatusBar)
{
    DropCaller c;
    c.Speed = "0";
    Dir.Write("DORINFO1.DEF", DropFileText(c));
    Fx->Keyboard.Type("quimby\r", 1000);
    std::optional<ScreenGrid> atPrompt;
    DoorHooks.LocalKeyFilter = [&](uint8_t key) {
        if (!atPrompt)
            atPrompt = Screen;
        return key;
    };
    EXPECT_EQ(Run({"--local"}), 0);
    EXPECT_TRUE(Fx->Link.Calls.empty());
    ASSERT_TRUE(atPrompt);
    Screen = *atPrompt;

    EXPECT_EQ(RowText(1, 1, 79), std::string(79, '\xC4'));
    EXPECT_EQ(AttrAt(1, 1), 1);
    EXPECT_EQ(AttrAt(3, 1), 9);
    EXPECT_NE(RowText(2).find("DRAV.EXE [*/*] Dravgate for RemoteAccess v2.xx"), std::string::npos);
    EXPECT_NE(RowText(3).find(DoorCredit), std::string::npos);
    EXPECT_EQ(RowText(4, 1, 79), std::string(79, '\xC4'));
    EXPECT_EQ(RowText(5, 1, 21), "For security purposes");
    EXPECT_EQ(RowText(12, 1, 10), "the event ");
    EXPECT_EQ(RowText(14, 1, 13), "Maiden Name: ");

    EXPECT_EQ(RowText(25, 2, 11), Known);
    EXPECT_EQ(AttrAt(2, 25), 30);
    EXPECT_EQ(RowText(25, 49, 53), "Local");
    EXPECT_EQ(RowText(25, 55, 58), "Ansi");
    EXPECT_EQ(RowText(25, 61, 63), "KP:");
    EXPECT_EQ(RowText(25, 70, 72), "TL:");
    EXPECT_EQ(AttrAt(61, 25), 25);
}

// The opening screen comes only from the current directory, and only when
// the drop file was found through the argument.
struct OpeningCase {
    const char* Name;
    const char* ScreenDirectory;  // where DRAVOPEN.ASC is; nullptr none
    bool Shown;
};

class OpeningScreen : public DoorRun, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningScreen, IsOfferedFromTheCurrentDirectory)
{
    const OpeningCase& o = GetParam();
    Dir.Write("drop/DORINFO1.DEF", DropFileText({}));
    if (o.ScreenDirectory)
        Dir.Write(std::string(o.ScreenDirectory) + "DRAVOPEN.ASC", "Welcome\r\nto the board\r\n");
    Fx->Link.Send("k", 5000);
    Fx->Link.Send("quimby\r", 10000);
    EXPECT_EQ(Run({"drop"}), 0);

    Wire w(1);
    if (o.Shown) {
        w.Line("Welcome").Line("to the board");
        w.Goto(1, 23).Coloured(std::string(28, ' ') + "[/*/ Press a Key /*/]: ");
        w.Clear();
    }
    w.Clear().TitleBox(DoorCredit);
    EXPECT_EQ(Fx->Link.Sent.substr(0, w.Bytes.size()), w.Bytes);

    auto log = LogAfterHeader();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], std::string("-=> ") + Date);
    EXPECT_EQ(log[1], Entry(": DRAV.EXE Fired up by " + Known));
}

INSTANTIATE_TEST_SUITE_P(Dialogue, OpeningScreen,
                         ::testing::Values(OpeningCase{"InCurrentDirectory", "", true},
                                           OpeningCase{"InDropDirectoryOnly", "drop/", false},
                                           OpeningCase{"None", nullptr, false}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                             return info.param.Name;
                         });

// The run's first log lines come after the opening screen: a caller who
// never presses a key there is timed out before any of them is written.
TEST_F(Dialogue, IdleCallerAtTheOpeningScreenLeavesNoLinesOfTheRun)
{
    Dir.Write("drop/DORINFO1.DEF", DropFileText({}));
    Dir.Write("DRAVOPEN.ASC", "Welcome\r\n");
    EXPECT_EQ(Run({"drop"}), ExitNotVerified);

    Wire w(1);
    w.Line("Welcome").Goto(1, 23).Coloured(std::string(28, ' ') + "[/*/ Press a Key /*/]: ");
    EXPECT_EQ(Fx->Link.Sent.substr(0, w.Bytes.size()), w.Bytes);
    EXPECT_EQ(LogLines(), LogHeader());
    EXPECT_FALSE(Dir.Exists("DRAV.DAT"));
    // Timed out unverified: the door hangs up what it holds of the line,
    // after the port is handed back.
    const int dtr = FindCall(Fx->Link, 0x06, 0);
    ASSERT_NE(dtr, -1);
    EXPECT_GT(dtr, FindCall(Fx->Link, 0x05));
}

}  // namespace
