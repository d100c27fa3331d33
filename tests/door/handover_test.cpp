// The real drav on a caller's loopback TCP connection: the socket a BBS
// leaves open at the descriptor DOOR32.SYS names, telnet on it, and the end
// of a run that has no line to a caller at all.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/records.h"
#include "door/door.h"
#include "tests/door/doorrun.h"
#include "tests/door/droptexts.h"
#include "tests/door/tcpdoor.h"
#include "tests/door/wire.h"

namespace {

using namespace std::string_literals;

// DOOR32.SYS exactly as WWIV 5.9 wrote it for a telnet caller on node 1
// whose socket it left at descriptor 6; comm type 0 although it is remote.
const std::string WwivDoor32 =
    "0\n6\n38400\nWWIV 5.9.0\n5\nRobert Locksley\nROBIN HOOD\n10\n540\n1\n1\n";
// The same caller from a BBS that says telnet.
const std::string TelnetDoor32 = "2" + WwivDoor32.substr(1);

// What a telnet client receives for the door's bytes.
std::string TelnetEscaped(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        out += c;
        if (c == '\xFF')
            out += c;
    }
    return out;
}

const std::string Rule78(78, '\xC4');

std::string KnownCallerFile()
{
    return RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, "Robert Locksley", "QUIMBY");
}

class HandOver : public ::testing::Test {
protected:
    ScratchDirectory Dir;

    static void ExpectSent(TcpDoor& door, const std::string& expected)
    {
        door.WaitForCount(expected.size());
        ASSERT_EQ(door.Received, expected) << "received " << door.Received.size() << " bytes of "
                                           << expected.size();
    }

    // A new caller on the socket enrols QUIMBY, byte for byte, and gets in.
    static void Enrols(TcpDoor& door)
    {
        ASSERT_TRUE(door.Started());
        Wire w(1);
        w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
        ASSERT_NO_FATAL_FAILURE(ExpectSent(door, TelnetEscaped(w.Bytes)));
        door.Send("quimby\r\n");
        w.Echo("quimby").Clear();
        door.ReadToEnd();
        EXPECT_EQ(door.Received, TelnetEscaped(w.Bytes));
        EXPECT_EQ(door.WaitExit(), ExitVerified);
    }
};

struct CommType : HandOver, ::testing::WithParamInterface<std::string> {
    void WriteDrop() { Dir.Write("node1/door32.sys", GetParam()); }
    std::vector<std::string> Arguments() { return {Dir.File("node1/door32.sys")}; }
};

INSTANTIATE_TEST_SUITE_P(Door32, CommType, ::testing::Values(TelnetDoor32, WwivDoor32),
                         [](const auto& info) {
                             return info.param[0] == '2' ? "Telnet" : "LocalAsWwivWritesIt";
                         });

// The socket at descriptor 6 is the line: a new caller enrols, then is
// verified on the next call; the BBS's log on standard output gets nothing.
TEST_P(CommType, ACallerEnrolsAndIsVerifiedOverTheSocketAtTheHandle)
{
    WriteDrop();
    {
        TcpDoor door(Dir.Path, Arguments(), TcpHandOver::AtSix);
        ASSERT_NO_FATAL_FAILURE(Enrols(door));
    }
    EXPECT_EQ(Dir.Read("DRAV.DAT"), KnownCallerFile());
    {
        TcpDoor door(Dir.Path, Arguments(), TcpHandOver::AtSix);
        ASSERT_TRUE(door.Started());
        Wire w(1);
        w.Clear().TitleBox(DoorCredit).VerificationPrompt(3);
        ASSERT_NO_FATAL_FAILURE(ExpectSent(door, TelnetEscaped(w.Bytes)));
        door.Send("quimby\r"s + '\0');
        w.Echo("quimby").Correct(ThanksCredit).Clear();
        door.ReadToEnd();
        EXPECT_EQ(door.Received, TelnetEscaped(w.Bytes));
        EXPECT_EQ(door.WaitExit(), 0);
    }
    EXPECT_EQ(Dir.Read("DRAV.DAT"), KnownCallerFile());
    EXPECT_EQ(Dir.Read("stdout.txt"), "");
    EXPECT_EQ(Dir.Read("stderr.txt"), "");
    const auto log = SplitCrLf(Dir.Read("DRAV.LOG"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[log.size() - 2].find(": Correct Maiden Name Entered.."), std::string::npos);
}

TEST_P(CommType, ACallerWhoHangsUpEndsTheRunWithoutARecord)
{
    WriteDrop();
    TcpDoor door(Dir.Path, Arguments(), TcpHandOver::AtSix);
    ASSERT_TRUE(door.Started());
    Wire w(1);
    w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, TelnetEscaped(w.Bytes)));
    door.Send("qu");
    w.Echo("qu");
    ASSERT_NO_FATAL_FAILURE(ExpectSent(door, TelnetEscaped(w.Bytes)));
    door.HangUp();
    EXPECT_EQ(door.WaitExit(), ExitNotVerified);
    EXPECT_EQ(Dir.Read("DRAV.DAT"), RecordBytes(BannerLine, "", ""));
    const auto log = SplitCrLf(Dir.Read("DRAV.LOG"));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(": Information Not Found..  Prompting for Information.."),
              std::string::npos);
}

// WWIV in its socket mode writes every drop file, DOOR32.SYS among them,
// and leaves standard input on /dev/null: with DORINFO1.DEF the caller's
// socket is the one its DOOR32.SYS names.
TEST_F(HandOver, WwivsDorinfoTakesTheSocketItsDoor32Names)
{
    for (const char* file : {"dorinfo1.def", "door32.sys"}) {
        const std::string bytes = WwivFixture(file);
        ASSERT_FALSE(bytes.empty()) << file;
        Dir.Write(std::string("node1/") + file, bytes);
    }
    TcpDoor door(Dir.Path, {Dir.File("node1/dorinfo1.def")}, TcpHandOver::AtSix);
    ASSERT_NO_FATAL_FAILURE(Enrols(door));
    EXPECT_EQ(Dir.Read("stderr.txt"), "");
    const std::string dat = Dir.Read("DRAV.DAT");
    ASSERT_EQ(dat.size(), 2u * 152);
    // DORINFO1.DEF's name, the handle.
    EXPECT_EQ(RecordAt(dat, 1).Account, "Robin Hood");
}

// Where the door holds the caller's own TCP connection, every ending that
// leaves the caller unverified shuts it down: the call ends although the
// BBS still holds the socket. A verified caller's connection is the BBS's.
TEST_F(HandOver, AnUnverifiedEndingShutsDownTheCallersConnection)
{
    const struct {
        const char* What;
        std::string Door32;  // WWIV's, with the seconds left of line 9
        std::vector<std::string> Answers;  // each after its prompt
        int Exit;
    } cases[] = {
        {"three strikes", WwivDoor32, {"one\r", "two\r", "three\r", "x"}, ExitNotVerified},
        {"time used up", "0\n6\n38400\nWWIV 5.9.0\n5\nRobert Locksley\nROBIN HOOD\n10\n0\n1\n1\n", {},
         ExitNotVerified},
        {"verified", WwivDoor32, {"quimby\r"}, ExitVerified},
    };
    const auto prompts = [](const std::string& bytes) {
        const std::string sent = WithoutCodes(bytes);
        size_t count = 0;
        for (const char* prompt : {"Maiden Name: ", "Press Any Key to LogOff: "})
            for (size_t at = sent.find(prompt); at != std::string::npos; at = sent.find(prompt, at + 1))
                ++count;
        return count;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Dir.Write("DRAV.DAT", KnownCallerFile());
        Dir.Write("node1/door32.sys", c.Door32);
        TcpDoor door(Dir.Path, {Dir.File("node1/door32.sys")}, TcpHandOver::AtSix, true);
        ASSERT_TRUE(door.Started());
        for (size_t i = 0; i < c.Answers.size(); ++i) {
            for (int waited = 0; prompts(door.Received) <= i && waited < 100; ++waited)
                door.WaitForCount(door.Received.size() + 1, 100);
            door.Send(c.Answers[i]);
        }
        EXPECT_EQ(door.WaitExit(), c.Exit);
        EXPECT_EQ(door.ReadToEnd(c.Exit == ExitVerified ? 300 : 2000), c.Exit != ExitVerified);
    }
}

// A remote caller with nothing on the line: the run ends before it starts,
// says why in the log and on standard error, and the BBS sees a failure.
TEST_F(HandOver, NoLineToTheCallerEndsTheRunWithAnError)
{
    DropCaller remote;
    const struct {
        const char* What;
        const char* File;
        std::string Text;
        const char* Caller;  // named in the log, for the SysOp to find
    } cases[] = {
        {"DOOR32.SYS says telnet", "door32.sys", TelnetDoor32, "Robert Locksley"},
        {"DOOR32.SYS as WWIV writes it", "door32.sys", WwivDoor32, "Robert Locksley"},
        {"a remote caller's DORINFO1.DEF", "DORINFO1.DEF", DropFileText(remote), "John Smith"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Dir.Write("node1/" + std::string(c.File), c.Text);
        TcpDoor door(Dir.Path, {Dir.File("node1/" + std::string(c.File))},
                     TcpHandOver::NoneAtSix);
        ASSERT_TRUE(door.Started());
        EXPECT_EQ(door.WaitExit(), 1);
        EXPECT_EQ(Dir.Read("stderr.txt"), NoCallerText + "\n"s);
        EXPECT_EQ(Dir.Read("stdout.txt"), "");
        const auto log = SplitCrLf(Dir.Read("DRAV.LOG"));
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[log.size() - 3].rfind("-=> ", 0), 0u) << log[log.size() - 3];
        const std::string entry = log[log.size() - 2];
        const std::string expected = ": "s + NoCallerText + " (Caller: " + c.Caller + ")";
        EXPECT_TRUE(entry.size() > expected.size() &&
                    entry.compare(entry.size() - expected.size(), expected.size(), expected) == 0)
            << entry;
        EXPECT_EQ(log.back(), Rule78);
        EXPECT_FALSE(Dir.Exists("DRAV.DAT"));
        std::remove(Dir.File("node1/" + std::string(c.File)).c_str());
    }
}

// A telnet client's commands come in the middle of the answer, cut across
// reads, and the caller is still verified; a 255 of the opening screen
// reaches the client doubled.
TEST_F(HandOver, TelnetCommandsInTheAnswerAreTakenOutAndA255IsDoubled)
{
    const std::string iac = "\xFF", nop = "\xF1", doEcho = "\xFD\x01";
    const std::string sbTtype = "\xFF\xFA\x18\x00" "ANSI\xFF\xF0"s;
    const std::string opening = "\x1b[1;33m\xFF Welcome \xFF\r\n";
    for (TcpHandOver how : {TcpHandOver::Stdio, TcpHandOver::AtSix}) {
        SCOPED_TRACE(how == TcpHandOver::Stdio ? "on standard input and output" : "at the handle");
        Dir.Write("DRAVOPEN.ANS", opening);
        Dir.Write("DRAV.DAT", KnownCallerFile());
        Dir.Write("node1/door32.sys", TelnetDoor32);
        TcpDoor door(Dir.Path, {Dir.File("node1/door32.sys")}, how);
        ASSERT_TRUE(door.Started());

        Wire w(1);
        w.Raw(opening);
        w.Goto(1, 23).Coloured(std::string(28, ' ') + "[/*/ Press a Key /*/]: ");
        ASSERT_NO_FATAL_FAILURE(ExpectSent(door, TelnetEscaped(w.Bytes)));
        EXPECT_EQ(door.Received.substr(7, 2), "\xFF\xFF");
        door.Send(iac + nop + " ");
        w.Clear().Clear().TitleBox(DoorCredit).VerificationPrompt(3);
        ASSERT_NO_FATAL_FAILURE(ExpectSent(door, TelnetEscaped(w.Bytes)));

        const std::string pieces[] = {"qu" + iac, nop + "im" + iac, doEcho + "b" + sbTtype.substr(0, 4),
                                      sbTtype.substr(4) + "y\r", "\n"};
        for (const std::string& piece : pieces) {
            door.Send(piece);
            // Each piece its own read.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        w.Echo("quimby").Correct(ThanksCredit).Clear();
        door.ReadToEnd();
        EXPECT_EQ(door.Received, TelnetEscaped(w.Bytes));
        EXPECT_EQ(door.WaitExit(), 0);
        EXPECT_EQ(Dir.Read("stderr.txt"), "");
        EXPECT_EQ(Dir.Read("DRAV.DAT"), KnownCallerFile());
    }
}

}  // namespace
