// The helpers of the start-up, echo and idle benchmarks.
#include "bench/door_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

std::string MakeScratch(bool local)
{
    char tmpl[] = "/tmp/dravbench.XXXXXX";
    if (!mkdtemp(tmpl))
        Fail("cannot make a scratch directory");
    const std::string dir = tmpl;
    WriteDropFile(dir, local);
    return dir;
}

void WriteDropFile(const std::string& dir, bool local)
{
    const char* lines[] = {"BENCH BBS", "SYS",  "OP",      "COM1", local ? "0" : "38400 BAUD,N,8,1",
                           "",          "BENCH", "USER",   "NOWHERE", "0", "100", "60"};
    std::ofstream out(dir + "/DORINFO1.DEF", std::ios::binary);
    for (const char* line : lines)
        out << line << "\r\n";
    if (!out)
        Fail("cannot write the drop file");
}

void RemoveScratch(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::vector<int> AllowedCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
    return cpus;
}

void RunOn(int cpu)
{
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

Started StartOnSocket(const std::string& dir, const std::string& program, int cpu)
{
    int line[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0)
        Fail("socketpair failed");
    Started s;
    s.At = Clock::now();
    s.Pid = fork();
    if (s.Pid < 0)
        Fail("fork failed");
    if (s.Pid == 0) {
        RunOn(cpu);
        setsid();
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(line[1], 0);
        dup2(line[1], 1);
        if (err >= 0)
            dup2(err, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(line[1]);
    s.Line = line[0];
    return s;
}

void Stop(Started& s)
{
    if (s.Pid > 0) {
        kill(s.Pid, SIGKILL);
        waitpid(s.Pid, nullptr, 0);
        s.Pid = -1;
    }
    if (s.Line >= 0) {
        close(s.Line);
        s.Line = -1;
    }
}

namespace {

// One wait for bytes and one read of them; false on the deadline or a close.
bool ReadOnce(int fd, Clock::time_point deadline, std::string& received)
{
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()) + 1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        received.append(buf, static_cast<size_t>(n));
        return true;
    }
}

Clock::time_point After(double seconds)
{
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

bool ReadUntil(int fd, const std::string& text, double timeoutSeconds, std::string& received)
{
    auto deadline = After(timeoutSeconds);
    size_t from = received.size() > text.size() ? received.size() - text.size() : 0;
    while (received.find(text, from) == std::string::npos)
        if (!ReadOnce(fd, deadline, received))
            return false;
    return true;
}

bool ReadSome(int fd, double timeoutSeconds, std::string& received)
{
    return ReadOnce(fd, After(timeoutSeconds), received);
}

void Drain(int fd)
{
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && read(fd, buf, sizeof buf) > 0) {
    }
}

double Quantile(std::vector<double> samples, double share)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    size_t at = static_cast<size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(at, samples.size() - 1)];
}

void PrintFigure(const std::string& what, double figure, const std::string& reference,
                 double referenceFigure, const std::string& unit, double goal)
{
    std::printf("  %-34s %9.3f %s   %-24s %9.3f %s   ratio %5.2f", what.c_str(), figure,
                unit.c_str(), reference.c_str(), referenceFigure, unit.c_str(),
                figure / referenceFigure);
    if (goal > 0)
        std::printf("   goal <= %.2f\n", goal);
    else
        std::printf("   (no goal)\n");
}

}  // namespace bench
