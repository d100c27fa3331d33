// Clocks and waits on the host: a monotonic clock for time differences, local
// time for stamps, and waits that first bring the screen and the line up to
// date. The idle wait sleeps in poll() on the keyboard and the line until the
// next whole second at the most, so an idle door wakes about once a second,
// and a key or a hang-up is acted on at once (the caller's bytes it woke for
// are read there and then). A pause (Delay) ends as soon as the caller has
// gone.
#pragma once

#include <cstdint>

#include "platform/interfaces.h"

class StdioLink;
class TerminalConsole;

class RealClock final : public Clock {
public:
    // Either may be null (nothing to bring up to date or to watch).
    RealClock(StdioLink* link, TerminalConsole* console) : link_(link), console_(console) {}

    int32_t MonotonicSeconds() override;
    LocalDateTime Now() override;
    void Delay(int milliseconds) override;
    void IdleWait() override;

private:
    void BeforeWait();
    // The line hung up, or a write to the caller failed.
    bool CallerGone() const;

    int64_t lastIdleSecond_ = -1;  // the second of the previous idle wait
    StdioLink* link_;
    TerminalConsole* console_;
};
