// The FOSSIL services over real descriptors: a socket pair, two pipes and a
// pseudo-terminal standing in for the line the BBS hands the door.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <vector>

#include "platform/signals.h"
#include "platform/stdio_link.h"
#include "tests/fakes/fakes.h"
#include "tests/platform/line_pairs.h"

namespace {

constexpr int Port = 0;

bool Carrier(StdioLink& link) { return (link.Status(Port) & FossilCarrier) != 0; }
bool DataWaiting(StdioLink& link) { return (link.Status(Port) & FossilDataWaiting) != 0; }

// Polls the status until data is waiting, for at most about a second.
bool AwaitData(StdioLink& link)
{
    for (int i = 0; i < 100; ++i) {
        if (DataWaiting(link))
            return true;
        usleep(10'000);
    }
    return false;
}

struct LinkOnEveryLine : OnEveryLine {
    void TearDown() override { ClearSignalFlags(); }
};

INSTANTIATE_TEST_SUITE_P(Lines, LinkOnEveryLine, EveryLineKind(), LineKindName);

TEST_P(LinkOnEveryLine, AnswersAndNamesTheLine)
{
    LinePair line(GetParam());
    StdioLink link(line.LinkIn, line.LinkOut);
    EXPECT_EQ(link.Initialise(Port), FossilSignature);
    std::string ident = link.Identification(Port);
    switch (GetParam()) {
    case LineKind::Socket: EXPECT_EQ(ident, "socket unix"); break;
    case LineKind::Pipe: EXPECT_EQ(ident, "pipe"); break;
    case LineKind::Pty:
        EXPECT_EQ(ident, "pty " + std::string(ttyname(line.LinkIn)));
        EXPECT_EQ(ident.rfind("pty /dev/pts/", 0), 0u) << ident;
        break;
    }
    EXPECT_TRUE(Carrier(link));
    EXPECT_FALSE(DataWaiting(link));
}

TEST_P(LinkOnEveryLine, EveryByteValuePassesUnchangedBothWays)
{
    LinePair line(GetParam());
    StdioLink link(line.LinkIn, line.LinkOut);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);

    WriteAll(line.FarWrite, AllBytes());
    ASSERT_TRUE(AwaitData(link));
    std::string received;
    for (int i = 0; i < 256; ++i)
        received += static_cast<char>(link.Receive(Port));
    EXPECT_EQ(received, AllBytes());
    EXPECT_FALSE(DataWaiting(link));

    for (int b = 0; b < 256; ++b)
        link.Transmit(Port, static_cast<uint8_t>(b));
    link.FlushOutput(Port);
    EXPECT_EQ(ReadFor(line.FarRead, 256, 2000), AllBytes());
    // Nothing added: no echo of what came in, no line-end translation.
    EXPECT_EQ(ReadFor(line.FarRead, 1, 50), "");
}

TEST_P(LinkOnEveryLine, FarEndClosingIsALostCarrier)
{
    LinePair line(GetParam());
    StdioLink link(line.LinkIn, line.LinkOut);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    ASSERT_TRUE(Carrier(link));
    line.CloseFar();
    // The read's 0 is the end of input, whatever an earlier call left in
    // errno: here the EAGAIN of a line that had nothing yet. (A line not
    // seen as gone would hold the receive below for ever.)
    errno = EAGAIN;
    ASSERT_FALSE(Carrier(link));
    // A receive on a dead line does not wait for ever.
    EXPECT_EQ(link.Receive(Port), 0);
    // And output after it goes nowhere, without a signal ending the program.
    for (int i = 0; i < 20000; ++i)
        link.Transmit(Port, 'x');
    link.FlushOutput(Port);
    EXPECT_FALSE(Carrier(link));
}

TEST_P(LinkOnEveryLine, LoweringDtrHangsUpTheLine)
{
    LinePair line(GetParam());
    StdioLink link(line.LinkIn, line.LinkOut);
    // Standard error on the same line must not keep it open.
    int alsoOnLine = dup(line.LinkOut);
    line.Fds.push_back(alsoOnLine);
    link.AlsoHangUp(alsoOnLine);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    link.Transmit(Port, 'B');
    link.Transmit(Port, 'y');
    link.Transmit(Port, 'e');
    link.SetDtr(Port, false);
    // What was sent before the hang-up still arrives. A pipe or socket then
    // ends; a pseudo-terminal stays open, silent, until the program ends: a
    // BBS that finds its end closed may send the caller its idle bytes for
    // as long as the door runs on.
    int error = 0;
    bool ended = false;
    const bool pty = GetParam() == LineKind::Pty;
    EXPECT_EQ(ReadFor(line.FarRead, 100, pty ? 300 : 2000, &error, &ended), "Bye");
    EXPECT_EQ(ended, !pty);
    EXPECT_EQ(error, 0);
    link.Transmit(Port, 'x');
    link.FlushOutput(Port);
    EXPECT_EQ(ReadFor(line.FarRead, 1, 200), "");
    EXPECT_FALSE(Carrier(link));
    link.SetDtr(Port, true);  // raising again does nothing
    EXPECT_FALSE(Carrier(link));
}

// What a descriptor is now: "null" for /dev/null, "closed", or "other".
std::string WhatIs(int fd)
{
    struct stat st{}, null{};
    if (fstat(fd, &st) != 0)
        return "closed";
    if (stat("/dev/null", &null) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev)
        return "null";
    return "other";
}

struct HangUpDescriptors : ::testing::TestWithParam<LineKind> {};

INSTANTIATE_TEST_SUITE_P(Lines, HangUpDescriptors, ::testing::Values(LineKind::Pipe, LineKind::Pty),
                         [](const auto& info) {
                             return info.param == LineKind::Pipe ? "Pipe" : "Pty";
                         });

// After the door hangs up a line, standard input, output and error stay
// taken (by /dev/null): a file opened later must not become one of them, or
// what is written there as output would land in it.
TEST_P(HangUpDescriptors, StayTakenSoNoFileOpenedAfterBecomesOne)
{
    ScratchDirectory dir;
    LinePair line(GetParam());
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The line as the BBS hands it over: on 0 and 1, and 2 on it too.
        close(report[0]);
        if (dup2(line.LinkIn, 0) < 0 || dup2(line.LinkOut, 1) < 0 || dup2(line.LinkOut, 2) < 0)
            _exit(2);
        for (int fd : line.Fds)
            close(fd);
        StdioLink link(0, 1);
        link.AlsoHangUp(2);
        if (link.Initialise(0) != FossilSignature)
            _exit(3);
        link.SetDtr(0, false);
        int file = open("after.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::string text;
        for (int fd : {0, 1, 2})
            text += std::to_string(fd) + " " + WhatIs(fd) + ", ";
        text += file > 2 ? "file above 2" : "file on " + std::to_string(file);
        ssize_t ignored = write(report[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(report[1]);
    std::string got = ReadFor(report[0], 200, 5000);
    close(report[0]);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A pseudo-terminal is kept open until the program ends.
    EXPECT_EQ(got, GetParam() == LineKind::Pty ? "0 other, 1 other, 2 other, file above 2"
                                               : "0 null, 1 null, 2 null, file above 2");
}

// Keys typed ahead are dropped whether the link has read them already or
// they still wait in the kernel (a terminal's input queue), and a burst
// pasted ahead, more than one read of the line takes, is dropped whole.
TEST_P(LinkOnEveryLine, PurgeDropsWhatIsWaiting)
{
    std::string burst;
    while (burst.size() < 3000)
        burst += "pasted by the caller ";
    struct Case {
        const char* What;
        std::string Typed;
        bool ReadFirst;
    } cases[] = {
        {"read by the link", "typed ahead", true},
        {"still in the kernel", "typed ahead", false},
        {"a burst over one read", burst, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        LinePair line(GetParam());
        StdioLink link(line.LinkIn, line.LinkOut);
        ASSERT_EQ(link.Initialise(Port), FossilSignature);
        WriteAll(line.FarWrite, c.Typed);
        if (c.ReadFirst)
            ASSERT_TRUE(AwaitData(link));
        else
            ASSERT_TRUE(AwaitUnread(line.LinkIn, c.Typed.size()));
        link.PurgeInput(Port);
        EXPECT_FALSE(DataWaiting(link));
        WriteAll(line.FarWrite, "k");
        ASSERT_TRUE(AwaitData(link));
        EXPECT_EQ(link.Receive(Port), 'k');
        EXPECT_TRUE(Carrier(link));
    }
}

// The prompt given before the purge is still held then: it reaches the line
// only when the key wait looks at the line, so the caller, who answers what
// is seen, never types into the purge.
TEST_P(LinkOnEveryLine, APromptGoesOutOnlyAfterThePurge)
{
    LinePair line(GetParam());
    StdioLink link(line.LinkIn, line.LinkOut);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    WriteAll(line.FarWrite, "typed ahead");
    ASSERT_TRUE(AwaitUnread(line.LinkIn, 11));
    for (char c : std::string("Name: "))
        link.Transmit(Port, static_cast<uint8_t>(c));
    link.PurgeInput(Port);
    EXPECT_EQ(ReadFor(line.FarRead, 1, 50), "") << "the prompt went out before the purge";
    EXPECT_FALSE(DataWaiting(link));
    EXPECT_EQ(ReadFor(line.FarRead, 6, 1000), "Name: ");
    WriteAll(line.FarWrite, "k");
    ASSERT_TRUE(AwaitData(link));
    EXPECT_EQ(link.Receive(Port), 'k');
}

TEST_P(LinkOnEveryLine, ABurstOfOutputGoesOutInFewWrites)
{
    LinePair line(GetParam());
    StdioLink link(line.LinkIn, line.LinkOut);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    std::string screen;
    for (int i = 0; i < 4096; ++i)
        screen += static_cast<char>("\x1b[1;33mHello\r\n"[i % 14]);
    std::string arrived;
    std::thread reader([&] { arrived = ReadFor(line.FarRead, screen.size(), 5000); });
    for (char c : screen)
        link.Transmit(Port, static_cast<uint8_t>(c));
    EXPECT_EQ(link.WriteCalls(), 0) << "nothing written before the line is looked at";
    link.Status(Port);
    reader.join();
    EXPECT_EQ(arrived, screen);
    EXPECT_LE(link.WriteCalls(), 2);
}

TEST_P(LinkOnEveryLine, AHangupSignalIsALostCarrier)
{
    LinePair line(GetParam());
    StdioLink link(line.LinkIn, line.LinkOut);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    ASSERT_TRUE(Carrier(link));
    std::raise(SIGHUP);
    EXPECT_FALSE(Carrier(link));
}

TEST(StdioLinkTest, NoLineDoesNotAnswer)
{
    int null = open("/dev/null", O_RDWR);
    char name[] = "/tmp/dravlink.XXXXXX";
    int file = mkstemp(name);
    unlink(name);
    int closedFd = dup(null);
    close(closedFd);
    struct Case {
        const char* Name;
        int In, Out;
    } cases[] = {
        {"/dev/null", null, null},
        {"regular file", file, file},
        {"input closed", closedFd, null},
        {"output a regular file", null, file},
    };
    for (const Case& c : cases) {
        StdioLink link(c.In, c.Out);
        EXPECT_NE(link.Initialise(Port), FossilSignature) << c.Name;
        EXPECT_FALSE(link.Served()) << c.Name;
        link.Transmit(Port, 'x');
        link.FlushOutput(Port);
        EXPECT_EQ(link.Status(Port), 0) << c.Name;
        EXPECT_EQ(link.Receive(Port), 0) << c.Name;
        EXPECT_EQ(link.WriteCalls(), 0) << c.Name;
    }
    char c;
    EXPECT_EQ(pread(file, &c, 1, 0), 0) << "nothing written into the file";
    close(null);
    close(file);
}

TEST(StdioLinkTest, APtyIsRawWhileServedAndRestoredAfter)
{
    LinePair line(LineKind::Pty);
    termios before{};
    ASSERT_EQ(tcgetattr(line.LinkIn, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    StdioLink link(line.LinkIn, line.LinkOut);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    termios during{};
    tcgetattr(line.LinkIn, &during);
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(during.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(during.c_oflag & OPOST);
    link.Deinitialise(Port);
    termios after{};
    tcgetattr(line.LinkIn, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST(StdioLinkTest, APipeWhoseReaderHasGoneIsALostCarrier)
{
    InstallSignalHandlers();
    LinePair line(LineKind::Pipe);
    StdioLink link(line.LinkIn, line.LinkOut);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    line.CloseFd(line.FarRead);
    EXPECT_FALSE(Carrier(link));
}

TEST(StdioLinkTest, NothingIsSentBeforeTheLinkIsInitialised)
{
    LinePair line(LineKind::Socket);
    StdioLink link(line.LinkIn, line.LinkOut);
    link.Transmit(Port, 'x');
    link.FlushOutput(Port);
    EXPECT_EQ(ReadFor(line.FarRead, 1, 50), "");
}

// Fills the line up to what it holds, as a caller who stopped reading leaves
// it; the descriptor's own blocking mode is kept.
void FillLine(const LinePair& line)
{
    int flags = fcntl(line.LinkOut, F_GETFL);
    fcntl(line.LinkOut, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    // A pty moves what it holds on to the far side a little later, and makes
    // room again: full is when a pause brings no more.
    for (bool wrote = true; wrote;) {
        wrote = false;
        while (write(line.LinkOut, block.data(), block.size()) > 0)
            wrote = true;
        usleep(20'000);
    }
    fcntl(line.LinkOut, F_SETFL, flags);
}

// Reads everything the line holds until the text has arrived at its end.
bool ReadUntilTail(int fd, const std::string& tail, std::string& got)
{
    for (int i = 0; i < 500; ++i) {
        got += ReadFor(fd, 1 << 20, 10);
        if (got.size() >= tail.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// Should a write never give way, the caller starts reading after a while, so
// that the test fails instead of hanging.
class Rescuer {
public:
    Rescuer(int fd, int afterMs)
        : thread_([this, fd, afterMs] {
              for (int waited = 0; waited < afterMs && !done_; waited += 10)
                  usleep(10'000);
              while (!done_)
                  ReadFor(fd, 1 << 20, 50);
          })
    {
    }
    ~Rescuer()
    {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

struct HeldUpLine {
    const char* Name;
    LineKind Kind;
    bool NonBlocking;  // as a BBS may have left it
};

class HeldUpWrite : public ::testing::TestWithParam<HeldUpLine> {
protected:
    LinePair line{GetParam().Kind};
    StdioLink link{line.LinkIn, line.LinkOut};
    void SetUp() override
    {
        InstallSignalHandlers();
        ClearSignalFlags();
        ASSERT_EQ(link.Initialise(Port), FossilSignature);
        if (GetParam().NonBlocking)
            fcntl(line.LinkOut, F_SETFL, fcntl(line.LinkOut, F_GETFL) | O_NONBLOCK);
        FillLine(line);
    }
    void TearDown() override { ClearSignalFlags(); }
};

INSTANTIATE_TEST_SUITE_P(Lines, HeldUpWrite,
                         ::testing::Values(HeldUpLine{"Socket", LineKind::Socket, false},
                                           HeldUpLine{"Pty", LineKind::Pty, false},
                                           HeldUpLine{"Pipe", LineKind::Pipe, false},
                                           HeldUpLine{"NonBlockingSocket", LineKind::Socket, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The session's watch runs at each new second while the caller reads
// nothing; what it sends follows the bytes held up, once the caller reads.
TEST_P(HeldUpWrite, TheWatchRunsEverySecondAndItsBytesComeAfter)
{
    std::vector<int32_t> seconds;
    std::atomic<bool> reading{false};
    link.WhileHeldUp([&] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        seconds.push_back(static_cast<int32_t>(now.tv_sec));
        if (seconds.size() == 1)
            link.Transmit(Port, '!');
        if (seconds.size() == 2)
            reading = true;
    });
    std::string got;
    bool tailArrived = false;
    std::atomic<bool> flushed{false};
    std::thread caller([&] {
        for (int i = 0; i < 500 && !reading && !flushed; ++i)
            usleep(10'000);
        tailArrived = ReadUntilTail(line.FarRead, "held!", got);
    });
    for (char c : std::string("held"))
        link.Transmit(Port, static_cast<uint8_t>(c));
    link.FlushOutput(Port);
    flushed = true;
    caller.join();
    ASSERT_GE(seconds.size(), 2u);
    EXPECT_EQ(seconds[1], seconds[0] + 1);
    EXPECT_TRUE(tailArrived) << "the last bytes: " << got.substr(got.size() > 20 ? got.size() - 20 : 0);
    EXPECT_TRUE(Carrier(link));
}

// A hang-up signal does not wait for the next second: the watch hears of it
// at once, with the carrier gone, and the write gives up.
TEST_P(HeldUpWrite, AHangUpSignalEndsItAtOnce)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point firstWatch, hangupWatch;
    std::thread bbs;
    link.WhileHeldUp([&] {
        if (bbs.joinable()) {
            if (!Carrier(link) && hangupWatch == Clock::time_point{})
                hangupWatch = Clock::now();
            return;
        }
        // Just after a new second, so that the next one is far.
        firstWatch = Clock::now();
        bbs = std::thread([] {
            usleep(50'000);
            kill(getpid(), SIGHUP);
        });
    });
    {
        Rescuer rescuer(line.FarRead, 3000);
        for (int i = 0; i < 100; ++i)
            link.Transmit(Port, 'y');
        link.FlushOutput(Port);
    }
    if (bbs.joinable())
        bbs.join();
    ASSERT_NE(hangupWatch, Clock::time_point{}) << "the watch never saw the hang-up";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(hangupWatch - firstWatch).count(),
              500);
    EXPECT_FALSE(Carrier(link));
}

// The BBS ends a door whose caller has stopped reading: the write gives way
// to the termination at once, not at the next second, whether the line blocks
// or not.
TEST_P(HeldUpWrite, TerminationEndsTheProgramAtOnce)
{
    using Clock = std::chrono::steady_clock;
    FakeHost host;
    EndProgramThrough(&host);
    Clock::time_point firstWatch, ended;
    std::thread bbs;
    link.WhileHeldUp([&] {
        if (bbs.joinable())
            return;
        // Just after a new second, so that the next one is far.
        firstWatch = Clock::now();
        bbs = std::thread([] {
            usleep(50'000);
            kill(getpid(), SIGTERM);
        });
    });
    bool endedWithZero = false;
    {
        Rescuer rescuer(line.FarRead, 3000);
        try {
            link.Transmit(Port, 'y');
            link.FlushOutput(Port);
        } catch (const ProgramExit& e) {
            ended = Clock::now();
            endedWithZero = e.Code == 0;
        }
    }
    if (bbs.joinable())
        bbs.join();
    EndProgramThrough(nullptr);
    ASSERT_NE(ended, Clock::time_point{}) << "the write waited for the caller instead of ending";
    EXPECT_TRUE(endedWithZero);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - firstWatch).count(),
              500);
}

// Once the program is ending, a line that takes nothing for a whole second
// is given up rather than waited for.
TEST(StdioLinkTest, AnEndingGivesUpAHeldUpLine)
{
    LinePair line(LineKind::Socket);
    pid_t child = fork();
    if (child == 0) {
        InstallSignalHandlers();
        StdioLink link(line.LinkIn, line.LinkOut);
        if (link.Initialise(Port) != FossilSignature)
            _exit(2);
        FillLine(line);
        NoteExitStarted();
        link.Transmit(Port, 'y');
        link.WriteOut();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(10'000);
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "still writing after five seconds";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
