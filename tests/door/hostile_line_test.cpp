// The real drav against a line that tries to end it or hold it: interrupt keys
// typed on a cooked line while it starts, and a caller who stops reading in
// the middle of a screen larger than the line holds.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>

#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/platform/key_storm.h"

namespace {

TEST(DoorUnderKeys, InterruptKeysFromTheFirstMomentAreOnlyKeys)
{
    ScratchDirectory dir;
    dir.Write("DORINFO1.DEF", DropFileText(DropCaller{}));
    KeyStorm storm(DRAV_BINARY, dir.Path, 1500);
    EXPECT_TRUE(storm.IgnoredAtFirstOpen) << "not yet ignored at the opening of " << storm.FirstOpen;
    EXPECT_TRUE(storm.Alive()) << "ended by the keys";
    // Nobody answered: the caller leaves unverified.
    EXPECT_EQ(storm.End(), "exit 77");
    EXPECT_EQ(dir.Read("stderr.txt"), "");
    // It went on to check the caller.
    EXPECT_NE(dir.Read("DRAV.LOG").find("Prompting for Information"), std::string::npos);
}

// An opening screen of a megabyte: far more than a socket or a pty holds.
std::string HugeOpeningScreen()
{
    std::string screen;
    while (screen.size() < (1u << 20))
        screen += "\x1b[1;36mThe board's news, line after line of it.\r\n";
    return screen;
}

struct HeldUpCase {
    const char* Name;
    LineKind Kind;
    int Minutes;  // time left for the caller
    // What happens to the door once it is held up; nothing for the limit.
    std::function<void(DoorProcess&)> Act;
};

class HeldUp : public ::testing::TestWithParam<HeldUpCase> {};

// However the door is held up writing, the session still ends: on a hang-up
// at once, as a lost carrier; at the time limit as a key wait would end.
TEST_P(HeldUp, TheWriteGivesWayAndTheDoorEnds)
{
    const HeldUpCase& c = GetParam();
    ScratchDirectory dir;
    DropCaller caller;
    caller.Minutes = c.Minutes;
    dir.Write("drop/DORINFO1.DEF", DropFileText(caller));
    dir.Write("DRAVOPEN.ANS", HugeOpeningScreen());
    DoorProcess door(dir.Path, {dir.File("drop")}, c.Kind);
    ASSERT_TRUE(door.Started());

    // The caller reads nothing, and the door is held up in the screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.Act ? 1500 : 200));
    if (c.Act) {
        ASSERT_TRUE(door.Running()) << "ended before anything was done";
        c.Act(door);
    }
    auto start = std::chrono::steady_clock::now();
    // Unverified whichever way it ends; -1 when it had to be killed.
    EXPECT_EQ(door.WaitExit(5000), ExitNotVerified) << "still held up";
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count();
    EXPECT_LT(took, 3000);
    EXPECT_EQ(dir.Read("stderr.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HeldUp,
    ::testing::Values(
        HeldUpCase{"SocketHangsUp", LineKind::Socket, 30, [](DoorProcess& d) { d.HangUp(); }},
        HeldUpCase{"PtyHangsUp", LineKind::Pty, 30, [](DoorProcess& d) { d.HangUp(); }},
        HeldUpCase{"SocketSighup", LineKind::Socket, 30,
                   [](DoorProcess& d) { d.Signal(SIGHUP); }},
        HeldUpCase{"PtySighup", LineKind::Pty, 30, [](DoorProcess& d) { d.Signal(SIGHUP); }},
        HeldUpCase{"SocketTermination", LineKind::Socket, 30,
                   [](DoorProcess& d) { d.Signal(SIGTERM); }},
        HeldUpCase{"PtyTermination", LineKind::Pty, 30,
                   [](DoorProcess& d) { d.Signal(SIGTERM); }},
        HeldUpCase{"SocketTimeUp", LineKind::Socket, 0, nullptr},
        HeldUpCase{"PtyTimeUp", LineKind::Pty, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
