// Waits on the host: the idle wait sleeps until input, a hang-up or a signal
// comes, or the next whole second begins, and every wait sends what the link
// holds first. Bounds are generous: these are not timing measurements.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>

#include "platform/real_clock.h"
#include "platform/signals.h"
#include "platform/stdio_link.h"
#include "tests/fakes/fakes.h"
#include "tests/platform/line_pairs.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct RealClockTest : ::testing::Test {
    LinePair line{LineKind::Socket};
    StdioLink link{line.LinkIn, line.LinkOut};
    RealClock clock{&link, nullptr};
    void SetUp() override
    {
        InstallSignalHandlers();
        ClearSignalFlags();
        ASSERT_EQ(link.Initialise(0), FossilSignature);
    }
    void TearDown() override { ClearSignalFlags(); }
};

// Just after a whole second has begun, with the look that follows it done:
// the next idle wait has most of a second to sleep.
void ToStartOfASecond(RealClock& clock)
{
    for (int i = 0; i < 3; ++i)
        clock.IdleWait();
}

TEST(RealClockIdle, SleepsToTheNextWholeSecondThenOnlyLooks)
{
    InstallSignalHandlers();
    RealClock clock{nullptr, nullptr};
    ToStartOfASecond(clock);
    int32_t second = clock.MonotonicSeconds();
    auto start = Clock::now();
    clock.IdleWait();
    EXPECT_EQ(clock.MonotonicSeconds(), second + 1) << "woke before or long after the second";
    EXPECT_GE(MillisecondsSince(start), 500);

    // The new second has begun: the key wait's next pass must see it now.
    start = Clock::now();
    clock.IdleWait();
    EXPECT_LT(MillisecondsSince(start), 300);
    EXPECT_EQ(clock.MonotonicSeconds(), second + 1);
    clock.IdleWait();
    EXPECT_EQ(clock.MonotonicSeconds(), second + 2);
}

// Each of these ends the wait long before the second is over.
TEST(RealClockIdle, InputAHangUpOrASignalEndsTheWaitAtOnce)
{
    struct Case {
        const char* Name;
        LineKind Kind;
        bool Before;  // already there when the wait begins
        std::function<void(LinePair&)> Act;
    };
    const Case cases[] = {
        {"input waiting", LineKind::Socket, true, [](LinePair& l) { WriteAll(l.FarWrite, "k"); }},
        {"input arriving", LineKind::Socket, false, [](LinePair& l) { WriteAll(l.FarWrite, "k"); }},
        {"far end closing", LineKind::Socket, false, [](LinePair& l) { l.CloseFar(); }},
        {"pty master closing", LineKind::Pty, false, [](LinePair& l) { l.CloseFar(); }},
        {"output pipe's reader closing", LineKind::Pipe, false,
         [](LinePair& l) { l.CloseFd(l.FarRead); }},
        {"hang-up signal", LineKind::Socket, false, [](LinePair&) { kill(getpid(), SIGHUP); }},
    };
    InstallSignalHandlers();
    for (const Case& c : cases) {
        ClearSignalFlags();
        LinePair line(c.Kind);
        StdioLink link(line.LinkIn, line.LinkOut);
        ASSERT_EQ(link.Initialise(0), FossilSignature) << c.Name;
        RealClock clock{&link, nullptr};
        ToStartOfASecond(clock);
        if (c.Before)
            c.Act(line);
        std::thread far([&] {
            if (c.Before)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            c.Act(line);
        });
        auto start = Clock::now();
        clock.IdleWait();
        auto waited = MillisecondsSince(start);
        far.join();
        EXPECT_LT(waited, 600) << c.Name;
    }
    ClearSignalFlags();
}

TEST_F(RealClockTest, TerminationDuringTheWaitEndsTheProgram)
{
    FakeHost host;
    EndProgramThrough(&host);
    ToStartOfASecond(clock);
    std::thread bbs([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), SIGTERM);
    });
    EXPECT_THROW(clock.IdleWait(), ProgramExit);
    bbs.join();
    EndProgramThrough(nullptr);
}

TEST_F(RealClockTest, WaitsSendWhatTheLinkHolds)
{
    link.Transmit(0, 'a');
    clock.Delay(1);
    EXPECT_EQ(ReadFor(line.FarRead, 1, 0), "a");
    link.Transmit(0, 'b');
    clock.IdleWait();
    EXPECT_EQ(ReadFor(line.FarRead, 1, 0), "b");
}

TEST_F(RealClockTest, DelaySleepsTheWholeTime)
{
    WriteAll(line.FarWrite, "k");  // input does not cut a delay short
    auto start = Clock::now();
    clock.Delay(150);
    EXPECT_GE(MillisecondsSince(start), 140);
}

// A pause is for the caller to read; once the caller has gone it ends at
// once, however the going shows.
TEST(RealClockPause, EndsAtOnceWhenTheCallerHasGone)
{
    struct Case {
        const char* Name;
        LineKind Kind;
        bool CloseFirst;  // gone before the pause, found by its write failing
        std::function<void(LinePair&)> During;
    };
    const Case cases[] = {
        {"hang-up signal", LineKind::Socket, false, [](LinePair&) { kill(getpid(), SIGHUP); }},
        {"socket shut down", LineKind::Socket, false, [](LinePair& l) { l.CloseFar(); }},
        {"pty closed", LineKind::Pty, false, [](LinePair& l) { l.CloseFar(); }},
        {"pipes closed", LineKind::Pipe, false, [](LinePair& l) { l.CloseFar(); }},
        {"write failed", LineKind::Socket, true, nullptr},
    };
    InstallSignalHandlers();
    for (const Case& c : cases) {
        ClearSignalFlags();
        DrainSignalWake();
        LinePair line(c.Kind);
        StdioLink link(line.LinkIn, line.LinkOut);
        RealClock clock(&link, nullptr);
        ASSERT_EQ(link.Initialise(0), FossilSignature) << c.Name;
        if (c.CloseFirst) {
            line.CloseFar();
            link.Transmit(0, 'x');
        }
        std::thread caller([&] {
            if (c.During) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                c.During(line);
            }
        });
        auto start = Clock::now();
        clock.Delay(1500);
        int64_t waited = MillisecondsSince(start);
        caller.join();
        EXPECT_LT(waited, 800) << c.Name;
        link.RestoreLine();
    }
    ClearSignalFlags();
    DrainSignalWake();
}

TEST_F(RealClockTest, NowIsLocalTime)
{
    const char* previous = std::getenv("TZ");
    std::string saved = previous ? previous : "";
    setenv("TZ", "XST-5", 1);  // five hours east of UTC, no summer time
    tzset();
    time_t t = time(nullptr);
    LocalDateTime now = clock.Now();
    tm utc{};
    gmtime_r(&t, &utc);
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    int minutes = now.Hour * 60 + now.Minute;
    int expected = ((utc.tm_hour + 5) % 24) * 60 + utc.tm_min;
    EXPECT_LE((minutes - expected + 1440) % 1440, 1);
    EXPECT_GE(now.Hundredths, 0);
    EXPECT_LE(now.Hundredths, 99);
}

} // namespace
