// How the door idles at a prompt: how often it wakes and the CPU it uses while
// it waits for a key, beside a `sleep` that never wakes, and the time from a
// key to its echo.
//
// Two runs of the real drav, each in a scratch directory as a new caller at
// the maiden-name prompt:
// - remote: its standard input and output on one end of a socket pair (the
//   caller's line) and no controlling terminal, so the local screen is
//   headless; keys come from the caller and the echo is read off the line;
// - local: a local session on a pseudo-terminal that is its controlling
//   terminal; keys are the SysOp's and the echo is read off the drawn screen.
// A wake-up is a voluntary context switch (the process slept and was woken);
// being preempted while it runs is counted apart.
//
// Usage: bench_idle_wait [idle seconds (default 10)] [keys (default 20)]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/door_run.h"

#ifndef DRAV_BINARY
#define DRAV_BINARY "drav"
#endif

namespace {

using bench::Clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_idle_wait: %s\n", what.c_str());
    std::exit(1);
}

// CPU time of the process in seconds: the scheduler's own count where
// the kernel keeps one, else user plus system ticks.
double CpuSeconds(pid_t pid)
{
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ns = 0;
    if (sched >> ns)
        return static_cast<double>(ns) / 1e9;
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        Fail("cannot read /proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name start at 3 (state); utime is 14, stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Switches {
    long Voluntary = 0;
    long Preempted = 0;
};

Switches ContextSwitches(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    Switches s;
    auto value = [&] { return std::atol(line.substr(line.find(':') + 1).c_str()); };
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            s.Voluntary = value();
        else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            s.Preempted = value();
    }
    return s;
}

// In the child: the door started in dir with the line on standard input and
// output and its errors in the scratch directory; other is closed first.
[[noreturn]] void ExecDoorOnLine(const std::string& dir, int lineFd, int otherFd)
{
    if (chdir(dir.c_str()) != 0)
        _exit(126);
    int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(lineFd, 0);
    dup2(lineFd, 1);
    if (err >= 0)
        dup2(err, 2);
    close(otherFd);
    if (lineFd > 2)
        close(lineFd);
    if (err > 2)
        close(err);
    execl(DRAV_BINARY, "drav", static_cast<char*>(nullptr));
    _exit(127);
}

pid_t ForkOrFail()
{
    pid_t pid = fork();
    if (pid < 0)
        Fail("fork failed");
    return pid;
}

pid_t StartLocalDoor(const std::string& dir, int& master)
{
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        Fail("no pseudo-terminal");
    const std::string slaveName = ptsname(master);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    if (pid_t pid = ForkOrFail(); pid > 0)
        return pid;
    // The child: a new session whose controlling terminal is the pty.
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0)
        _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    setenv("TERM", "xterm-256color", 1);
    ExecDoorOnLine(dir, slave, master);
}

struct Figures {
    double Wall = 0;
    double Cpu = 0;        // % of one core
    double Wakeups = 0;    // per second
    double Preempted = 0;  // per second
    std::vector<double> Latencies;  // ms, sorted
};

// Watches an idle process for the given time; keeps a pseudo-terminal's
// master drained (a drawn screen ticks every second) when one is given.
void MeasureIdle(pid_t pid, int idleSeconds, int drainFd, Figures& f)
{
    double cpu0 = CpuSeconds(pid);
    Switches switches0 = ContextSwitches(pid);
    auto t0 = Clock::now();
    auto until = t0 + std::chrono::seconds(idleSeconds);
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (drainFd >= 0)
            bench::Drain(drainFd);
    }
    double cpu1 = CpuSeconds(pid);
    Switches switches1 = ContextSwitches(pid);
    f.Wall = Seconds(Clock::now() - t0);
    f.Cpu = (cpu1 - cpu0) / f.Wall * 100.0;
    f.Wakeups = static_cast<double>(switches1.Voluntary - switches0.Voluntary) / f.Wall;
    f.Preempted = static_cast<double>(switches1.Preempted - switches0.Preempted) / f.Wall;
}

Figures RunDoor(bool local, int idleSeconds, int keys)
{
    const std::string dir = bench::MakeScratch(local);

    pid_t pid;
    int fd;
    if (local) {
        pid = StartLocalDoor(dir, fd);
    } else {
        bench::Started door = bench::StartOnSocket(dir, DRAV_BINARY);
        pid = door.Pid;
        fd = door.Line;
    }

    // On the line the prompt comes whole; on the drawn screen every capital
    // has a colour of its own, so a run of small letters is looked for.
    std::string received;
    if (!bench::ReadUntil(fd, local ? "aiden" : "Maiden Name: ", 20.0, received)) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        Fail(std::string(local ? "local" : "remote") +
             " run: the door never reached the prompt; it sent " +
             std::to_string(received.size()) + " bytes (see " + dir + "/stderr.txt)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(local ? 1000 : 200));
    bench::Drain(fd);

    Figures f;
    MeasureIdle(pid, idleSeconds, local ? fd : -1, f);

    // Each key lands at a different point of the door's wait.
    for (int i = 0; i < keys; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(37 + 13 * (i % 5)));
        bench::Drain(fd);
        received.clear();
        auto sent = Clock::now();
        if (write(fd, "a", 1) != 1)
            Fail("cannot send a key");
        if (!bench::ReadUntil(fd, "*", 2.0, received))
            Fail("no echo for key " + std::to_string(i + 1));
        f.Latencies.push_back(Seconds(Clock::now() - sent) * 1000.0);
    }

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(fd);
    bench::RemoveScratch(dir);
    std::sort(f.Latencies.begin(), f.Latencies.end());
    return f;
}

// The reference: a process that sleeps through the whole time.
Figures RunSleep(int idleSeconds)
{
    pid_t pid = ForkOrFail();
    if (pid == 0) {
        std::string seconds = std::to_string(idleSeconds + 60);
        execlp("sleep", "sleep", seconds.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Figures f;
    MeasureIdle(pid, idleSeconds, -1, f);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return f;
}

void Print(const char* title, const Figures& f)
{
    std::printf("%s\n", title);
    std::printf("  idle %.1f s: %.1f wake-ups per second (%.1f preemptions), CPU %.4f %% of one core\n",
                f.Wall, f.Wakeups, f.Preempted, f.Cpu);
    if (f.Latencies.empty())
        return;
    double mean = std::accumulate(f.Latencies.begin(), f.Latencies.end(), 0.0) /
                  static_cast<double>(f.Latencies.size());
    std::printf("  key to echo (%zu keys): min %.3f ms, median %.3f ms, mean %.3f ms, max %.3f ms\n",
                f.Latencies.size(), f.Latencies.front(), f.Latencies[f.Latencies.size() / 2], mean,
                f.Latencies.back());
}

} // namespace

int main(int argc, char** argv)
{
    int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    int keys = argc > 2 ? std::atoi(argv[2]) : 20;
    if (idleSeconds < 1 || keys < 1 || keys > 30)
        Fail("usage: bench_idle_wait [idle seconds >= 1] [keys 1..30]");
    std::signal(SIGPIPE, SIG_IGN);
    Print("remote caller on a socket, headless screen, at the prompt:",
          RunDoor(false, idleSeconds, keys));
    Print("local session on a pseudo-terminal, at the prompt:", RunDoor(true, idleSeconds, keys));
    Print("reference: sleep", RunSleep(idleSeconds));
    return 0;
}
