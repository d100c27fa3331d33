#include "platform/real_clock.h"

#include <ctime>
#include <poll.h>

#include "platform/signals.h"
#include "platform/stdio_link.h"
#include "platform/terminal_console.h"

[[gnu::hot]] int32_t RealClock::MonotonicSeconds()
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

[[gnu::hot]] void RealClock::BeforeWait()
{
    EndIfTerminationRequested();
    if (console_)
        console_->Refresh();
    if (link_)
        link_->WriteOut();
}

bool RealClock::CallerGone() const
{
    return HangupSignalled() || (link_ && link_->WriteFailed());
}

void RealClock::Delay(int milliseconds)
{
    BeforeWait();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t until = now.tv_sec * 1'000'000'000LL + now.tv_nsec +
                          static_cast<int64_t>(milliseconds > 0 ? milliseconds : 0) * 1'000'000;
    // A pause is there for the caller to read what came before it; once the
    // caller has gone it ends at once, so a hang-up ends the run without
    // waiting out the pauses on its way.
    while (!CallerGone()) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t left = until - (now.tv_sec * 1'000'000'000LL + now.tv_nsec);
        if (left <= 0)
            return;
        // The kernel may let a sleep this long run a thousandth over: the
        // sleep ends that much early, and the loop sleeps out the rest.
        const int64_t ask = left - left / 1000;
        timespec span{static_cast<time_t>(ask / 1'000'000'000),
                      static_cast<long>(ask % 1'000'000'000)};
        // The signal pipe, so that a signal just before the sleep is not
        // missed, and the line for its hang-up: keys typed meanwhile do not
        // end the pause, a socket the caller shut down does (POLLRDHUP).
        pollfd fds[3];
        nfds_t count = 0;
        if (SignalWakeFd() >= 0)
            fds[count++] = pollfd{SignalWakeFd(), POLLIN, 0};
        const nfds_t lineFds = count;
        if (link_ && link_->InputFd() >= 0)
            fds[count++] = pollfd{link_->InputFd(), POLLRDHUP, 0};
        if (link_ && link_->OutputHangupFd() >= 0)
            fds[count++] = pollfd{link_->OutputHangupFd(), 0, 0};
        int ready = ppoll(fds, count, &span, nullptr);
        if (ready == 0)
            continue;
        for (nfds_t i = lineFds; ready > 0 && i < count; ++i)
            if (fds[i].revents)
                return;
        EndIfTerminationRequested();
        // A hang-up's wake is left for the key wait after the pause, which it
        // ends as well; any other would keep this sleep from sleeping.
        if (ready > 0 && !HangupSignalled())
            DrainSignalWake();
    }
}

[[gnu::hot]] void RealClock::IdleWait()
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
    const pollfd* line = nullptr;
    if (link_ && link_->InputFd() >= 0) {
        line = &fds[count];
        fds[count++] = pollfd{link_->InputFd(), POLLIN, 0};
    }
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
    // The caller's key is read now: the key wait's next look at the line then
    // finds it without looking again.
    if (line && line->revents)
        link_->TakeInput(line->revents);
    // A terminal that has hung up stays readable with nothing to read, and
    // would wake every wait from now on.
    if (keyboard >= 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
        !console_->KeyPressed())
        console_->TerminalLost();
}
