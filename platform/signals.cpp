#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/interfaces.h"

namespace {

volatile sig_atomic_t hangup = 0;
volatile sig_atomic_t termination = 0;
bool exitStarted = false;
int wake[2] = {-1, -1};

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

void SetInterruptSignals(bool on)
{
    std::signal(SIGINT, on ? SIG_DFL : SIG_IGN);
    std::signal(SIGQUIT, on ? SIG_DFL : SIG_IGN);
}

int SignalWakeFd() { return wake[0]; }

void DrainSignalWake()
{
    char buffer[64];
    while (wake[0] >= 0 && read(wake[0], buffer, sizeof buffer) > 0) {
    }
}

bool HangupSignalled() { return hangup != 0; }
bool TerminationRequested() { return termination != 0; }

void ClearSignalFlags()
{
    hangup = 0;
    termination = 0;
}

void NoteExitStarted() { exitStarted = true; }
bool ExitStarted() { return exitStarted; }

void EndIfTerminationRequested()
{
    if (termination && !exitStarted && Host)
        Host->Exit(0);
}
