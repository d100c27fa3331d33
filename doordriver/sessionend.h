// The end of a session and the default watchdog reactions.
#pragma once

#include <string>

[[noreturn]] void EndSession();
[[noreturn]] void CarrierLost();
[[noreturn]] void InactivityTimeout();
[[noreturn]] void TimeLimitExceeded();
void LastMinuteWarning();
std::string TimeLeftText();
