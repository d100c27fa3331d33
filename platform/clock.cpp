/*
 * Passes on the installed clock's seconds and turns its local time into log stamps.
 */
#include "platform/clock.h"

#include "platform/interfaces.h"
#include "platform/numbers.h"

[[gnu::hot]] int32_t ClockSeconds() { return Clk->MonotonicSeconds(); }

std::string TimeStamp()
{
    LocalDateTime now = Clk->Now();
    std::string minutes = TwoDigits(now.Minute);
    const char* suffix = now.Hour < 12 ? "a" : "p";
    std::string hour = TwoDigits(now.Hour);
    // Midnight's hour 0 becomes 12 with a; 9 stays 09, while 21 gives a bare 9 with p.
    if (now.Hour == 0)
        hour = "12";
    else if (now.Hour > 12)
        hour = std::to_string(now.Hour - 12);
    return hour + ":" + minutes + suffix;
}

std::string DateStamp()
{
    LocalDateTime now = Clk->Now();
    return TwoDigits(now.Month) + "-" + TwoDigits(now.Day) + "-" + std::to_string(now.Year);
}
