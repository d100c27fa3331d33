#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "platform/interfaces.h"

// The name Linux gives the thread a timer signals. musl's headers define it;
// where the C library's do not (glibc's for long), it stands for the field
// of the same place.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace {

volatile sig_atomic_t hangup = 0;
volatile sig_atomic_t termination = 0;
bool exitStarted = false;
int wake[2] = {-1, -1};
ProgramHost* ender = nullptr;

void Wake()
{
    int saved = errno;
    if (wake[1] >= 0) {
        ssize_t ignored = write(wake[1], "", 1);
        (void)ignored;
    }
    errno = saved;
}

void OnHangup(int)
{
    hangup = 1;
    Wake();
}

void OnTermination(int)
{
    termination = 1;
    Wake();
}

void OnTick(int) {}

void Catch(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait or a stuck write must return so the flag is seen.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallSignalHandlers()
{
    if (wake[0] < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        wake[0] = wake[1] = -1;
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    Catch(SIGHUP, OnHangup);
    Catch(SIGTERM, OnTermination);
}

void IgnoreInterruptKeys()
{
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    std::signal(SIGTSTP, SIG_IGN);
}

void SetInterruptSignals(bool on)
{
    std::signal(SIGINT, on ? SIG_DFL : SIG_IGN);
    std::signal(SIGQUIT, on ? SIG_DFL : SIG_IGN);
}

namespace {

// One timer for each thread that writes, aimed at that thread: in a program
// with more threads a tick must interrupt the write that waits, not another.
struct LineTicker {
    timer_t Timer{};
    bool Made = false;
    bool Make()
    {
        static bool caught = false;
        if (!caught) {
            Catch(SIGALRM, OnTick);
            caught = true;
        }
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event.sigev_notify_thread_id = gettid();
        Made = timer_create(CLOCK_MONOTONIC, &event, &Timer) == 0;
        return Made;
    }
};
thread_local LineTicker ticker;

} // namespace

void StartLineTicks()
{
    if (!ticker.Made && !ticker.Make())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    itimerspec every{};
    every.it_interval.tv_sec = 1;
    every.it_value.tv_sec = now.tv_sec + 1;
    timer_settime(ticker.Timer, TIMER_ABSTIME, &every, nullptr);
}

void StopLineTicks()
{
    if (!ticker.Made)
        return;
    itimerspec off{};
    timer_settime(ticker.Timer, 0, &off, nullptr);
}

[[gnu::hot]] int SignalWakeFd() { return wake[0]; }

void DrainSignalWake()
{
    char buffer[64];
    while (wake[0] >= 0 && read(wake[0], buffer, sizeof buffer) > 0) {
    }
}

[[gnu::hot]] bool HangupSignalled() { return hangup != 0; }
bool TerminationRequested() { return termination != 0; }

void ClearSignalFlags()
{
    hangup = 0;
    termination = 0;
}

void NoteExitStarted() { exitStarted = true; }
bool ExitStarted() { return exitStarted; }

void EndProgramThrough(ProgramHost* host) { ender = host; }

namespace {
int terminationCode = 0;
} // namespace

void SetTerminationExitCode(int code) { terminationCode = code; }
int TerminationExitCode() { return terminationCode; }

[[gnu::hot]] void EndIfTerminationRequested()
{
    if (termination && !exitStarted && ender)
        ender->Exit(terminationCode);
}

timespec TimeToNextSecond(long nanoseconds)
{
    if (nanoseconds <= 0)
        return timespec{1, 0};
    return timespec{0, 1'000'000'000 - nanoseconds};
}
