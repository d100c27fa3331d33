// The installed clock as the programs read it: the driver's seconds for its
// time accounting, and the stamps of the activity logs.
#pragma once

#include <cstdint>
#include <string>

// Whole seconds of the monotonic clock; only differences are used.
int32_t ClockSeconds();
// The local time, 12-hour with a one-letter suffix (09:45a, 9:45p).
std::string TimeStamp();
// The local date as MM-DD-YYYY.
std::string DateStamp();
