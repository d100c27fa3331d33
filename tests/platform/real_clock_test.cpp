// Waits on the host: the idle wait sleeps until input comes or the bound
// passes, and every wait sends what the link holds first. Bounds are generous:
// these are not timing measurements.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/real_clock.h"
#include "platform/signals.h"
#include "platform/stdio_link.h"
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
        ASSERT_EQ(link.Initialise(0), FossilSignature);
    }
};

TEST_F(RealClockTest, IdleWaitReturnsAtOnceWhenInputIsWaiting)
{
    WriteAll(line.FarWrite, "k");
    auto start = Clock::now();
    clock.IdleWait(5000);
    EXPECT_LT(MillisecondsSince(start), 1000);
}

TEST_F(RealClockTest, IdleWaitReturnsWhenInputArrives)
{
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WriteAll(line.FarWrite, "k");
    });
    auto start = Clock::now();
    clock.IdleWait(10000);
    auto waited = MillisecondsSince(start);
    caller.join();
    EXPECT_LT(waited, 3000);
}

TEST_F(RealClockTest, IdleWaitWaitsAboutTheBoundWhenNothingComes)
{
    auto start = Clock::now();
    clock.IdleWait(200);
    auto waited = MillisecondsSince(start);
    EXPECT_GE(waited, 150);
    EXPECT_LT(waited, 3000);
}

TEST_F(RealClockTest, WaitsSendWhatTheLinkHolds)
{
    link.Transmit(0, 'a');
    clock.Delay(1);
    EXPECT_EQ(ReadFor(line.FarRead, 1, 0), "a");
    link.Transmit(0, 'b');
    clock.IdleWait(1);
    EXPECT_EQ(ReadFor(line.FarRead, 1, 0), "b");
}

TEST_F(RealClockTest, DelaySleepsTheWholeTime)
{
    WriteAll(line.FarWrite, "k");  // input does not cut a delay short
    auto start = Clock::now();
    clock.Delay(150);
    EXPECT_GE(MillisecondsSince(start), 140);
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
