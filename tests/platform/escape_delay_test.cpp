// A key whose bytes the terminal sends in two reads, the rest just after the
// Esc, is still one key on the real console.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/interfaces.h"
#include "tests/fakes/fakes.h"
#include "tests/platform/terminal_child.h"

namespace {

using Clock = std::chrono::steady_clock;

// Esc, a pause of 5 ms (the escape delay is about 25 ms), then "[A": Up, not
// Esc and two letters. A round whose pause the machine stretched towards the
// delay proves nothing and is tried again.
TEST(EscapeDelayTest, TheRestOfAKeyFollowingWithinTheDelayCompletesIt)
{
    TerminalChild child({}, [] {
        InstallSysOpConsole();
        Host->SetBreakCheck(false);
        Clk->Delay(0);  // takes the terminal over
        ReportToParent("ready\n");
        for (;;)
            ReportToParent(HexBytes(std::string(1, static_cast<char>(Kbd->ReadKey()))));
    });
    ASSERT_TRUE(child.AwaitReport("ready\n"));
    const auto pause = std::chrono::milliseconds(5);
    int judged = 0;
    for (int round = 0; round < 10 && judged < 3; ++round) {
        size_t mark = child.Report.size();
        Clock::time_point start = Clock::now();
        child.Type("\x1b");
        std::this_thread::sleep_until(start + pause);
        child.Type("[A");
        auto gap = Clock::now() - start;
        // Up ends in 48 ("H"), the key taken apart in 41 ("A").
        std::string keys;
        for (int i = 0; i < 300; ++i) {
            child.Collect(10);
            keys = child.Report.substr(mark);
            if (keys.ends_with("48 ") || keys.ends_with("41 "))
                break;
        }
        if (gap > std::chrono::milliseconds(15))
            continue;
        ++judged;
        EXPECT_EQ(keys, "00 48 ") << "round " << round;
    }
    EXPECT_EQ(judged, 3) << "the machine never paused briefly enough";
}

} // namespace
