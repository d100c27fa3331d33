// The real drav when the caller goes, or stops reading, where no key is
// awaited: in the pauses after "Correct!", and in the middle of a screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "door/door.h"
#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/door/wire.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct PauseCase {
    const char* Name;
    LineKind Kind;
    std::function<void(DoorProcess&)> Act;
};

class CallerGoesInThePause : public ::testing::TestWithParam<PauseCase> {};

// The caller leaves in the second after "Correct!": the door has nothing left
// to wait for, so it ends at once, and the run is closed in the log as any
// finished run is.
TEST_P(CallerGoesInThePause, TheRunEndsAtOnceWithItsClosingRule)
{
    const PauseCase& c = GetParam();
    ScratchDirectory dir;
    dir.Write("DORINFO1.DEF", DropFileText(DropCaller{}));
    dir.Write("DRAV.DAT", RecordBytes(BannerLine, "", "") +
                              RecordBytes(BannerLine, "John Smith", "QUIMBY"));
    DoorProcess door(dir.Path, {}, c.Kind);
    ASSERT_TRUE(door.Started());

    Wire w(1);
    w.Clear().TitleBox(DoorCredit).VerificationPrompt(3);
    ASSERT_TRUE(door.WaitForCount(w.Bytes.size()));
    door.Type("quimby\r");
    w.Echo("quimby").Line().Raw("Correct!");
    ASSERT_TRUE(door.WaitForCount(w.Bytes.size()));
    ASSERT_EQ(door.Received, w.Bytes);

    auto left = Clock::now();
    c.Act(door);
    EXPECT_EQ(door.WaitExit(10000), 0) << "-1 when it had to be killed";
    // The pauses alone come to three and a half seconds.
    EXPECT_LT(MillisecondsSince(left), 2000);
    EXPECT_EQ(dir.Read("stderr.txt"), "");

    auto log = SplitCrLf(dir.Read("DRAV.LOG"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), std::string(78, '\xC4')) << "no closing rule";
    const std::string correct = ": Correct Maiden Name Entered..";
    const std::string& entry = log[log.size() - 2];
    EXPECT_TRUE(entry.size() > correct.size() &&
                entry.compare(entry.size() - correct.size(), correct.size(), correct) == 0)
        << entry;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CallerGoesInThePause,
    ::testing::Values(
        PauseCase{"SocketHangsUp", LineKind::Socket, [](DoorProcess& d) { d.HangUp(); }},
        PauseCase{"PtyHangsUp", LineKind::Pty, [](DoorProcess& d) { d.HangUp(); }},
        PauseCase{"SocketSighup", LineKind::Socket, [](DoorProcess& d) { d.Signal(SIGHUP); }},
        PauseCase{"PtySighup", LineKind::Pty, [](DoorProcess& d) { d.Signal(SIGHUP); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// An opening screen far larger than the line holds, with escape codes all
// through it.
std::string LargeOpeningScreen()
{
    std::string screen;
    while (screen.size() < (1u << 20))
        screen += "\x1b[1;33;44mThe board's news, line after line of it.\r\n";
    return screen;
}

class HeldUpInTheLastMinute : public ::testing::TestWithParam<LineKind> {};

// A caller with a minute left who reads nothing holds the door up in its
// opening screen for seconds. The warning is not pushed in between the
// screen's bytes, where it would break an escape code: it comes once, at the
// key wait after the screen.
TEST_P(HeldUpInTheLastMinute, TheWarningWaitsForTheKeyWait)
{
    ScratchDirectory dir;
    DropCaller caller;
    caller.Minutes = 1;
    dir.Write("drop/DORINFO1.DEF", DropFileText(caller));
    const std::string screen = LargeOpeningScreen();
    dir.Write("DRAVOPEN.ANS", screen);
    DoorProcess door(dir.Path, {dir.File("drop")}, GetParam());
    ASSERT_TRUE(door.Started());

    // Long enough for the held-up write to see two new seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(door.Running());

    Wire w(1);
    w.Raw(screen);
    w.Goto(1, 23).Coloured(std::string(28, ' ') + "[/*/ Press a Key /*/]: ");
    const std::string warning = "\r\n* You have less then 1 minute left online!\r\n";
    door.WaitForCount(w.Bytes.size() + warning.size() + 2);
    ASSERT_GE(door.Received.size(), w.Bytes.size());
    const std::string head = door.Received.substr(0, w.Bytes.size());
    ASSERT_TRUE(head == w.Bytes) << "the screen and its prompt were broken into at byte "
                                 << std::mismatch(head.begin(), head.end(), w.Bytes.begin()).first -
                                        head.begin();
    // Read on until the warning's line end has come (or the time is up).
    for (int i = 0; i < 100 && door.Received.find(warning) == std::string::npos; ++i)
        door.WaitForCount(door.Received.size() + 1, 50);
    const std::string after = door.Received.substr(w.Bytes.size());
    EXPECT_EQ(after.rfind("\a\a", 0), 0u) << "the bells open the warning";
    EXPECT_EQ(std::count(after.begin(), after.end(), '\a'), 2);
    size_t at = after.find(warning);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(after.find(warning, at + 1), std::string::npos) << "warned twice";
}

INSTANTIATE_TEST_SUITE_P(Lines, HeldUpInTheLastMinute,
                         ::testing::Values(LineKind::Socket, LineKind::Pty),
                         [](const auto& info) {
                             return std::string(info.param == LineKind::Socket ? "Socket" : "Pty");
                         });

} // namespace
