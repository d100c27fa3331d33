// The real drav end to end, with the test as the caller on the other end of
// the line: exact bytes on the wire, then DRAV.LOG and DRAV.DAT.
#include <gtest/gtest.h>

#include <sys/stat.h>


#include "common/records.h"
#include "door/door.h"
#include "tests/door/door32text.h"
#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/door/wire.h"

namespace {

// Starts the built door as a child process, plays the caller on its line and checks each run three
// ways: the bytes received, the exit code, and the log and record file left behind. A test first
// puts a drop file, and where needed a record file, into its scratch directory, then builds the
// expected byte stream in a Wire step by step as the dialogue goes on. Both the Wire and the
// door's Received run from the start of the session, so every comparison covers the whole stream
// so far. The files are read once the door has exited. As the real clock stamps the log,
// NormalisedLog replaces times and dates with fixed marks, and ExpectedLog builds its counterpart
// with the same marks.
const std::string Rule78(78, '\xC4');

// The length of a time stamp (9:45p, 12:05a) at the start of text, or 0.
size_t StampLength(const std::string& text, size_t at = 0)
{
    // The bounds test is part of the lambda, so text that ends early fails the match instead of
    // being read past its end.
    auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    size_t i = at;
    if (!digit(i))
        return 0;
    // The hour has one or two digits: 9:45p gives a length of 5, 12:05a a length of 6.
    i += digit(i + 1) ? 2 : 1;
    if (i >= text.size() || text[i] != ':' || !digit(i + 1) || !digit(i + 2))
        return 0;
    i += 3;
    if (i >= text.size() || (text[i] != 'a' && text[i] != 'p'))
        return 0;
    return i + 1 - at;
}

// A date stamp (03-07-1995) at text[at].
bool IsDateStamp(const std::string& text, size_t at)
{
    // Ten characters must be left from at on, which keeps every index in the loop below inside the
    // text.
    if (text.size() < at + 10)
        return false;
    for (size_t i = 0; i < 10; ++i) {
        char c = text[at + i];
        // In 03-07-1995 the dashes stand at offsets 2 and 5; the other eight places must be
        // digits. Only the form is checked, not whether the day exists.
        bool dash = i == 2 || i == 5;
        if (dash ? c != '-' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

// Log lines with the clock taken out: an entry's time stamp becomes "T",
// a session line's date "D", the header's creation line "<created>" once
// its centring has been checked.
std::vector<std::string> NormalisedLog(const std::string& text)
{
    const std::string created = "This log newly created on: ";
    std::vector<std::string> out;
    // A line that fits none of the forms below is kept as it is, so a malformed stamp or date
    // shows up in the comparison with its real text.
    for (auto& line : SplitCrLf(text)) {
        size_t stamp = StampLength(line);
        // A blank line gives npos here, which must be ruled out before compare, since compare
        // throws on a position past the end.
        size_t indent = line.find_first_not_of(' ');
        if (stamp && line.compare(stamp, 2, ": ") == 0) {
            // The ": " after the stamp stays: "9:45p: Correct" becomes "T: Correct", which is why
            // the expected entries begin with a colon.
            out.push_back("T" + line.substr(stamp));
        } else if (line.size() == 14 && line.rfind("-=> ", 0) == 0 && IsDateStamp(line, 4)) {
            // The length of 14 is the four characters of the arrow plus the ten of the date, so
            // nothing may follow the date.
            out.push_back("-=> D");
        } else if (indent != std::string::npos && line.compare(indent, created.size(), created) == 0 &&
                   IsDateStamp(line, indent + created.size()) &&
                   line.compare(indent + created.size() + 10, 4, " at ") == 0) {
            // The time stamp starts after the fixed text, the ten-character date and the four
            // characters of " at ".
            size_t at = indent + created.size() + 14;
            size_t len = StampLength(line, at);
            bool whole = len && line.substr(at + len) == "..";
            // The indent depends on the length of the stamp. With 9:45p the text is 48 characters
            // and (78 - 48) / 2 gives 15; with 12:05a it is 49 and the division rounds down to 14.
            bool centred = indent == (78 - (line.size() - indent)) / 2;
            out.push_back(whole && centred ? "<created>" : line);
        } else {
            out.push_back(line);
        }
    }
    return out;
}

// The header's third line carries the fake clock's time, so its mark is put in instead. An entry
// gets the "T" of a normalised stamp, except a session line, which is passed in already marked as
// "-=> D". closingRule is false for a run cut short in the middle of the dialogue.
std::vector<std::string> ExpectedLog(const std::vector<std::string>& entries, bool closingRule)
{
    auto header = LogHeader();
    std::vector<std::string> out = {header[0], header[1], "<created>", header[3], header[4]};
    for (auto& e : entries)
        out.push_back(e.rfind("-=> ", 0) == 0 ? e : "T" + e);
    if (closingRule)
        out.push_back(Rule78);
    return out;
}

// Record 0 holds the banner and no account; callers start at record 1. The answer is stored in
// capitals, while the tests type it in small letters.
std::string KnownCallerFile()
{
    return RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, "John Smith", "QUIMBY");
}

class EndToEnd : public ::testing::Test {
protected:
    ScratchDirectory Dir;

    // where is put straight before the file name, so a subdirectory needs its trailing slash, as
    // in "drop/".
    void WriteDrop(uint8_t graphics, int minutes = 30, const std::string& where = "")
    {
        DropCaller c;
        c.Graphics = graphics;
        c.Minutes = minutes;
        Dir.Write(where + "DORINFO1.DEF", DropFileText(c));
    }

    // Waits until the door has sent as much as expected, then compares.
    static void ExpectSent(DoorProcess& door, const std::string& expected)
    {
        door.WaitForCount(expected.size());
        // The whole of Received is compared, so surplus bytes that have already arrived fail too.
        // A failed ASSERT leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(door.Received, expected) << "received " << door.Received.size() << " bytes of "
                                           << expected.size();
    }

    // The child's standard error goes to this file, where a run-time error would leave its
    // message. Call it after WaitExit, when the door can write no more.
    void ExpectNoRunTimeError() const { EXPECT_EQ(Dir.Read("stderr.txt"), ""); }
};

class Enrolment : public EndToEnd, public ::testing::WithParamInterface<LineKind> {};

TEST_P(Enrolment, AnsiCallerEnrolsAMaidenName)
{
    // No argument is passed, so the door has to find DORINFO1.DEF in the directory it runs in.
    WriteDrop(1);
    DoorProcess door(Dir.Path, {}, GetParam());
    ASSERT_TRUE(door.Started());

    Wire w(1);
    w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
    door.Type("quimby\r");
    w.Echo("quimby").Clear();
    door.ReadToEnd();
    EXPECT_EQ(door.Received, w.Bytes);
    EXPECT_EQ(door.WaitExit(), 0);
    ExpectNoRunTimeError();

    EXPECT_EQ(NormalisedLog(Dir.Read("DRAV.LOG")),
              ExpectedLog({": Information Not Found..  Prompting for Information..",
                           ": New Maiden Name Recorded for New User.."},
                          true));
    const std::string dat = Dir.Read("DRAV.DAT");
    // The file did not exist before: the run has made record 0 and added the caller as record 1,
    // 304 bytes in all.
    ASSERT_EQ(dat.size(), 2u * 152);
    EXPECT_EQ(RecordAt(dat, 0).Banner, BannerLine);
    EXPECT_EQ(RecordAt(dat, 1).Banner, BannerLine);
    EXPECT_EQ(RecordAt(dat, 1).Account, "John Smith");
    EXPECT_EQ(RecordAt(dat, 1).Maiden, "QUIMBY");
    struct stat st {};
    ASSERT_EQ(stat(Dir.File("DRAV.DAT").c_str(), &st), 0);
    // The file holds the answers in plain text, so only its owner may have access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, Enrolment, ::testing::Values(LineKind::Socket, LineKind::Pty),
                         [](const ::testing::TestParamInfo<LineKind>& info) {
                             // These names become part of the test names, which must be unique, so
                             // a further LineKind in Values needs a name of its own here.
                             return info.param == LineKind::Socket ? "Socket" : "PseudoTerminal";
                         });

TEST_F(EndToEnd, AvatarCallerStrikesOutAndTheLineIsDroppedAfterTheKey)
{
    WriteDrop(2);
    Dir.Write("DRAV.DAT", KnownCallerFile());
    DoorProcess door(Dir.Path, {}, LineKind::Socket);
    ASSERT_TRUE(door.Started());

    Wire w(2);
    w.Clear().TitleBox(DoorCredit);
    // The number counts the tries left, from 3 down to 1, in the prompt as in the log. Each round
    // waits for its prompt before it types.
    for (int tries = 3; tries >= 1; --tries) {
        w.VerificationPrompt(tries);
        ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
        door.Type("wrong\r");
        w.Echo("wrong").Incorrect();
    }
    w.ThreeStrikes(DoorCredit);
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
    door.Type("x");

    // The door hangs up itself, then takes its time to end: the line is
    // down while it still runs, and nothing more reaches the caller.
    ASSERT_TRUE(door.ReadToEnd(5000));
    // This has to come before WaitExit, which waits for the very end that must not have happened
    // yet.
    EXPECT_TRUE(door.Running());
    EXPECT_EQ(door.Received, w.Bytes);
    EXPECT_EQ(door.WaitExit(), ExitNotVerified);
    ExpectNoRunTimeError();

    EXPECT_EQ(NormalisedLog(Dir.Read("DRAV.LOG")),
              ExpectedLog({": INCORRECT INFORMATION ENTERED!  Try #3",
                           ": INCORRECT INFORMATION ENTERED!  Try #2",
                           ": INCORRECT INFORMATION ENTERED!  Try #1",
                           ": User Failed Security Check * Carrier Dropped!"},
                          true));
    // A failed check leaves the caller's record as it was.
    EXPECT_EQ(Dir.Read("DRAV.DAT"), KnownCallerFile());
}

TEST_F(EndToEnd, OpeningScreenThenOneWrongAnswerThenTheRightOne)
{
    WriteDrop(1, 30, "drop/");
    const std::string opening = "\x1b[1;33mWelcome\r\n\x1b[0mto the board\r\n";
    Dir.Write("DRAVOPEN.ANS", opening);
    Dir.Write("DRAV.DAT", KnownCallerFile());
    DoorProcess door(Dir.Path, {Dir.File("drop")}, LineKind::Socket);
    ASSERT_TRUE(door.Started());

    Wire w(1);
    w.Raw(opening);  // sent unchanged, each line end as CR LF
    // The text is 23 characters long, so 28 spaces centre it on 80 columns: (80 - 23) / 2 is 28.
    w.Goto(1, 23).Coloured(std::string(28, ' ') + "[/*/ Press a Key /*/]: ");
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
    door.Type(" ");
    // Two clears are expected in a row: this one ends the opening screen after the key, the next
    // begins the title screen.
    w.Clear();
    w.Clear().TitleBox(DoorCredit).VerificationPrompt(3);
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
    door.Type("jones\r");
    w.Echo("jones").Incorrect().VerificationPrompt(2);
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
    door.Type("quimby\r");
    w.Echo("quimby").Correct(ThanksCredit).Clear();
    door.ReadToEnd();
    EXPECT_EQ(door.Received, w.Bytes);
    EXPECT_EQ(door.WaitExit(), 0);
    ExpectNoRunTimeError();

    EXPECT_EQ(NormalisedLog(Dir.Read("DRAV.LOG")),
              ExpectedLog({"-=> D", ": DRAV.EXE Fired up by John Smith",
                           ": INCORRECT INFORMATION ENTERED!  Try #3",
                           ": Correct Maiden Name Entered.."},
                          true));
    // The answer on record must not leak into the log.
    EXPECT_EQ(Dir.Read("DRAV.LOG").find("QUIMBY"), std::string::npos);
    EXPECT_EQ(Dir.Read("DRAV.DAT"), KnownCallerFile());
}

TEST_F(EndToEnd, CallerWhoHangsUpWhileTypingLeavesNoRecord)
{
    WriteDrop(1);
    DoorProcess door(Dir.Path, {}, LineKind::Socket);
    ASSERT_TRUE(door.Started());

    Wire w(1);
    w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
    door.Type("qu");
    // Waiting for the echo proves that the door has taken both keys and stands in the middle of
    // the answer when the line drops.
    w.Echo("qu");
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
    door.HangUp();
    EXPECT_EQ(door.WaitExit(), ExitNotVerified);
    ExpectNoRunTimeError();

    // No closing rule: the run ended in the middle of the dialogue.
    EXPECT_EQ(NormalisedLog(Dir.Read("DRAV.LOG")),
              ExpectedLog({": Information Not Found..  Prompting for Information.."}, false));
    // Record 0 is already written when the prompt appears; the unfinished answer adds nothing to
    // it.
    EXPECT_EQ(Dir.Read("DRAV.DAT"), RecordBytes(BannerLine, "", ""));
}

TEST_F(EndToEnd, CallerWithNoTimeLeftIsToldAtTheFirstPrompt)
{
    WriteDrop(1, 0);
    DoorProcess door(Dir.Path, {}, LineKind::Socket);
    ASSERT_TRUE(door.Started());

    Wire w(1);
    w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt().Colour(12);
    // Nothing is typed: the door ends the session by itself.
    door.ReadToEnd();
    EXPECT_EQ(door.WaitExit(), ExitNotVerified);
    ExpectNoRunTimeError();
    // A second may pass between the session's start and the first wait.
    const std::string message = "\r\n\r\n* Daily time limit has been exceeded!\r\n";
    EXPECT_TRUE(door.Received == w.Bytes + "00:00:00" + message ||
                door.Received == w.Bytes + "-00:00:01" + message)
        << "received the " << door.Received.size() - std::min(door.Received.size(), w.Bytes.size())
        << " bytes after the prompt: "
        << door.Received.substr(std::min(door.Received.size(), w.Bytes.size()));
    // Checked apart from the message, so that a fault before it shows as a plain comparison of the
    // two texts.
    EXPECT_EQ(door.Received.substr(0, w.Bytes.size()), w.Bytes);

    EXPECT_EQ(NormalisedLog(Dir.Read("DRAV.LOG")),
              ExpectedLog({": Information Not Found..  Prompting for Information.."}, false));
    EXPECT_EQ(Dir.Read("DRAV.DAT"), RecordBytes(BannerLine, "", ""));
}

// As Linux BBS software runs the door: on the caller's pseudo-terminal, in
// the door's own directory, with the drop file of the caller's node passed
// by its full path.
TEST_F(EndToEnd, NodeTwoDorinfoPassedByItsPath)
{
    DropCaller c;
    Dir.Write("node2/DORINFO2.DEF", DropFileText(c));
    DoorProcess door(Dir.Path, {Dir.File("node2/DORINFO2.DEF")}, LineKind::Pty);
    ASSERT_TRUE(door.Started());

    Wire w(1);
    w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
    // The clear screen homes the cursor too: most terminals do not on
    // ESC [2J alone, and the title box would land where the last screen
    // ended.
    EXPECT_EQ(door.Received.substr(0, 7), "\x1b[2J\x1b[H");
    door.Type("quimby\r");
    w.Echo("quimby").Clear();
    door.ReadToEnd();
    EXPECT_EQ(door.Received, w.Bytes);
    EXPECT_EQ(door.WaitExit(), 0);
    ExpectNoRunTimeError();

    EXPECT_EQ(NormalisedLog(Dir.Read("DRAV.LOG")),
              ExpectedLog({"-=> D", ": DRAV.EXE Fired up by John Smith",
                           ": Information Not Found..  Prompting for Information..",
                           ": New Maiden Name Recorded for New User.."},
                          true));
    const std::string dat = Dir.Read("DRAV.DAT");
    ASSERT_EQ(dat.size(), 2u * 152);
    EXPECT_EQ(RecordAt(dat, 1).Account, "John Smith");
}

// Two callers who share a first name come through DOOR32.SYS, which carries
// the whole name, as two people: the first passes the file's path to an
// ANSI door, the second the node directory to a plain-text one. The third
// call is the first caller again, known by the record of her own.
TEST_F(EndToEnd, Door32CallersByPathAndByDirectoryKeepTheirOwnRecords)
{
    struct Call {
        const char* RealName;
        const char* Handle;
        uint8_t Mode;
        bool ByPath;
        const char* Answer;
    } calls[] = {
        {"Mary Jones", "mjones", 1, true, "abbott"},
        {"MARY SMITH", "mary", 0, false, "quimby"},
        {"mary jones", "mjones", 0, true, "abbott"},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.RealName);
        Door32Caller c;
        c.RealName = call.RealName;
        c.Handle = call.Handle;
        c.Emulation = std::to_string(call.Mode);
        const std::string node = call.ByPath ? "temp/node2" : "temp/node1";
        // The third call writes over the first one's file in temp/node2; DRAV.DAT and DRAV.LOG
        // carry over because all three runs share one directory.
        Dir.Write(node + "/door32.sys", Door32Text(c));
        const std::string argument =
            call.ByPath ? Dir.File(node + "/door32.sys") : Dir.File(node);
        DoorProcess door(Dir.Path, {argument}, LineKind::Pty);
        ASSERT_TRUE(door.Started());

        // Compares addresses, which works only while the loop variable is a reference into calls
        // and not a copy.
        const bool known = &call == &calls[2];
        Wire w(call.Mode);
        w.Clear().TitleBox(DoorCredit);
        if (known)
            w.VerificationPrompt(3);
        else
            w.EnrolmentText().EnrolmentPrompt();
        ASSERT_NO_FATAL_FAILURE(ExpectSent(door, w.Bytes));
        door.Type(std::string(call.Answer) + "\r");
        w.Echo(call.Answer);
        if (known)
            w.Correct(ThanksCredit);
        w.Clear();
        door.ReadToEnd();
        EXPECT_EQ(door.Received, w.Bytes);
        EXPECT_EQ(door.WaitExit(), 0);
        ExpectNoRunTimeError();
    }

    const std::string dat = Dir.Read("DRAV.DAT");
    // Record 0 and two callers: the third call, with the name in small letters, found the first
    // record and added none.
    ASSERT_EQ(dat.size(), 3u * 152);
    EXPECT_EQ(RecordAt(dat, 1).Account, "Mary Jones");
    EXPECT_EQ(RecordAt(dat, 1).Maiden, "ABBOTT");
    EXPECT_EQ(RecordAt(dat, 2).Account, "Mary Smith");
    EXPECT_EQ(RecordAt(dat, 2).Maiden, "QUIMBY");
    // One log for the three runs, each with its own opening lines.
    auto run = [](const std::string& name, std::vector<std::string> entries) {
        // These lines do not pass through ExpectedLog's prefixing, so they carry their "T"
        // already.
        entries.insert(entries.begin(), {"-=> D", "T: DRAV.EXE Fired up by " + name});
        entries.push_back(Rule78);
        return entries;
    };
    // Only the run that creates the log writes the header, so it is expected once, before all
    // three runs.
    auto expected = ExpectedLog({}, false);
    for (const auto& lines :
         {run("Mary Jones", {"T: Information Not Found..  Prompting for Information..",
                             "T: New Maiden Name Recorded for New User.."}),
          run("Mary Smith", {"T: Information Not Found..  Prompting for Information..",
                             "T: New Maiden Name Recorded for New User.."}),
          run("Mary Jones", {"T: Correct Maiden Name Entered.."})})
        expected.insert(expected.end(), lines.begin(), lines.end());
    EXPECT_EQ(NormalisedLog(Dir.Read("DRAV.LOG")), expected);
}

TEST_F(EndToEnd, TwoArgumentsLeaveTheUsageLinesInANewLog)
{
    DoorProcess door(Dir.Path, {"a", "b"}, LineKind::Socket);
    ASSERT_TRUE(door.Started());
    EXPECT_EQ(door.WaitExit(), ExitNotVerified);
    ExpectNoRunTimeError();
    EXPECT_EQ(NormalisedLog(Dir.Read("DRAV.LOG")),
              ExpectedLog({"-=> D", ": Too Many Parameters Passed!",
                           ": Displayed Syntax/Usage Screen, DRAV Aborted.."},
                          true));
    // The door gives up on its arguments before it creates a record file.
    EXPECT_FALSE(Dir.Exists("DRAV.DAT"));
}

}  // namespace
