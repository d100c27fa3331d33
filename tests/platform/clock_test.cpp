// The driver's seconds and the logs' stamps, read from the installed clock.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/fakes/fakes.h"

namespace {

// Sets the fake clock by hand and checks what the clock functions make of it: elapsed whole
// seconds, and the time and date as text.
struct ClockTest : ::testing::Test {
    void SetUp() override { InstallFakes(); }
};

TEST_F(ClockTest, ClockSecondsFollowsTheMonotonicClock)
{
    FakePlatform& fakes = InstallFakes();
    const int32_t start = ClockSeconds();
    // One millisecond short of three seconds: the part second is dropped, so 2999 ms counts as 2.
    fakes.Clock.Advance(2999);
    EXPECT_EQ(ClockSeconds() - start, 2);
}

TEST_F(ClockTest, TimeStampsAreTwelveHour)
{
    // Morning hours are padded to two digits, afternoon hours are not: 9 gives 09:30a, 21 gives
    // 9:45p.
    struct Case {
        int hour, minute;
        const char* stamp;
    } cases[] = {
        {0, 5, "12:05a"},  {9, 30, "09:30a"}, {11, 59, "11:59a"}, {12, 0, "12:00p"},
        {13, 7, "1:07p"},  {21, 45, "9:45p"}, {23, 59, "11:59p"}, {1, 0, "01:00a"},
    };
    auto& clock = Fakes().Clock;
    for (const auto& c : cases) {
        clock.Date.Hour = c.hour;
        clock.Date.Minute = c.minute;
        // Seconds are cut, not rounded: 11:59:59 stays 11:59a.
        clock.Date.Second = 59;
        EXPECT_EQ(TimeStamp(), c.stamp);
    }
}

TEST_F(ClockTest, DateStampsAreMonthDayYear)
{
    auto& clock = Fakes().Clock;
    clock.Date = {1995, 3, 7, 21, 45, 0, 0};
    EXPECT_EQ(DateStamp(), "03-07-1995");
    clock.Date = {2031, 12, 25, 0, 0, 0, 0};
    EXPECT_EQ(DateStamp(), "12-25-2031");
}

}  // namespace
