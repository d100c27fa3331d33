#include "platform/real_clock.h"

#include <ctime>
#include <poll.h>

#include "platform/signals.h"
#include "platform/stdio_link.h"
#include "platform/terminal_console.h"

timespec TimeToNextSecond(long nanoseconds)
{
    if (nanoseconds <= 0)
        return timespec{1, 0};
    return timespec{0, 1'000'000'000 - nanoseconds};
}

int32_t RealClock::MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int32_t>(now.tv_sec);
}

LocalDateTime RealClock::Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalDateTime d;
    d.Year = local.tm_year + 1900;
    d.Month = local.tm_mon + 1;
    d.Day = local.tm_mday;
    d.Hour = local.tm_hour;
    d.Minute = local.tm_min;
    d.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
    d.Hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    return d;
}

void RealClock::BeforeWait()
{
    EndIfTerminationRequested();
    if (console_)
        console_->Refresh();
    if (link_)
        link_->WriteOut();
}

void RealClock::Delay(int milliseconds)
{
    BeforeWait();
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    int64_t ns = until.tv_nsec + static_cast<int64_t>(milliseconds > 0 ? milliseconds : 0) * 1'000'000;
    until.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
    until.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        EndIfTerminationRequested();
}

void RealClock::IdleWait()
{
    BeforeWait();
    if ((console_ && console_->KeysBuffered()) || (link_ && link_->InputBuffered()))
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The key wait accounts the time before it gives up its slice and acts on
    // it after: once a new second has begun, its next pass must see it at
    // once, so this wait only looks and the one after sleeps.
    timespec left{0, 0};
    if (now.tv_sec == lastIdleSecond_)
        left = TimeToNextSecond(now.tv_nsec);
    lastIdleSecond_ = now.tv_sec;

    pollfd fds[4];
    nfds_t count = 0;
    int keyboard = console_ ? console_->InputFd() : -1;
    if (keyboard >= 0)
        fds[count++] = pollfd{keyboard, POLLIN, 0};
    if (link_ && link_->InputFd() >= 0)
        fds[count++] = pollfd{link_->InputFd(), POLLIN, 0};
    // Only a hang-up is reported for it.
    if (link_ && link_->OutputHangupFd() >= 0)
        fds[count++] = pollfd{link_->OutputHangupFd(), 0, 0};
    nfds_t signals = count;
    if (SignalWakeFd() >= 0)
        fds[count++] = pollfd{SignalWakeFd(), POLLIN, 0};
    int ready = ppoll(fds, count, &left, nullptr);
    if (ready < 0 || (ready > 0 && signals < count && fds[signals].revents)) {
        DrainSignalWake();
        EndIfTerminationRequested();
    }
    if (ready <= 0)
        return;
    // A terminal that has hung up stays readable with nothing to read, and
    // would wake every wait from now on.
    if (keyboard >= 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
        !console_->KeyPressed())
        console_->TerminalLost();
}
