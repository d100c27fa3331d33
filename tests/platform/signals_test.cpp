// The signals a door lives with. The line's ticks: a write held up by a
// caller who reads nothing is cut off at every whole second, so that the time
// and the signals can be looked at.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/signals.h"

namespace {

// A blocked read stands in for the write: it returns at each tick. Should the
// ticks stop, a byte after a few seconds ends the read instead of the test.
TEST(SignalsTest, LineTicksComeAtEveryWholeSecond)
{
    InstallSignalHandlers();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::atomic<bool> done{false};
    std::thread rescuer([&] {
        for (int waited = 0; waited < 3500 && !done; waited += 10)
            usleep(10'000);
        if (!done) {
            ssize_t ignored = write(pipeFds[1], "x", 1);
            (void)ignored;
        }
    });

    StartLineTicks();
    std::vector<time_t> ticks;
    while (ticks.size() < 2) {
        char c;
        if (read(pipeFds[0], &c, 1) != -1 || errno != EINTR)
            break;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        ticks.push_back(now.tv_sec);
    }
    StopLineTicks();
    done = true;
    rescuer.join();
    close(pipeFds[0]);
    close(pipeFds[1]);

    ASSERT_EQ(ticks.size(), 2u) << "the ticks stopped after the first";
    EXPECT_EQ(ticks[1], ticks[0] + 1);
}

// ppoll refuses a tv_nsec of 10^9 (EINVAL, and the idle wait would spin for
// that pass): at a whole second the next one is a whole second away.
TEST(WaitSpan, TheTimeToTheNextSecondIsOneThePollTakes)
{
    struct Case {
        long Now;  // nanoseconds into the second
        time_t Seconds;
        long Nanoseconds;
    };
    const Case cases[] = {
        {0, 1, 0}, {1, 0, 999'999'999}, {500'000'000, 0, 500'000'000}, {999'999'999, 0, 1}};
    for (const Case& c : cases) {
        timespec left = TimeToNextSecond(c.Now);
        EXPECT_EQ(left.tv_sec, c.Seconds) << c.Now;
        EXPECT_EQ(left.tv_nsec, c.Nanoseconds) << c.Now;
    }
}

} // namespace
