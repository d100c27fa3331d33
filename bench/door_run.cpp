// The helpers of the start-up, echo and idle benchmarks.
#include "bench/door_run.h"

#include "tests/child_process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// Starts a program on one end of a socket pair, reads its answers against a deadline and turns
// collected times into printed figures. A run makes a scratch directory, starts a program in it,
// reads from Started.Line, then stops the program and removes the directory. A failed mkdtemp,
// socketpair or fork ends the whole process through Fail.
double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

std::string MakeScratch(bool local)
{
    // A writable array, since mkdtemp replaces the X's in place.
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
    // Binary mode, as the loop writes each CR LF itself.
    std::ofstream out(dir + "/DORINFO1.DEF", std::ios::binary);
    for (const char* line : lines)
        out << line << "\r\n";
    if (!out)
        Fail("cannot write the drop file");
}

void RemoveScratch(const std::string& dir)
{
    // With an error code, remove_all reports failure without throwing; the result is ignored.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::vector<int> AllowedCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    // If the call fails the list stays empty, and bench_echo then runs unpinned.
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
    // Close-on-exec keeps our end, and those of programs started earlier, out of the new program.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0)
        Fail("socketpair failed");
    int errors = OpenChildOutput(dir + "/stderr.txt");
    ChildSetup setup;
    setup.Directory = dir.c_str();
    setup.Give = {{line[1], 0}, {line[1], 1}, {errors, 2}};
    Started s;
    // Taken before the fork, so times measured from At include fork and exec.
    s.At = Clock::now();
    s.Pid = StartChild(setup, [&] {
        // Runs in the child; the affinity survives the exec and the bench keeps its own.
        RunOn(cpu);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    });
    if (s.Pid < 0)
        Fail("fork failed");
    // While we held this copy, the program's exit would not show as end of file on our end.
    close(line[1]);
    if (errors >= 0)
        close(errors);
    s.Line = line[0];
    return s;
}

void Stop(Started& s)
{
    if (s.Pid > 0) {
        kill(s.Pid, SIGKILL);
        // Reaps the child; the -1 values then make a second Stop do nothing.
        waitpid(s.Pid, nullptr, 0);
        s.Pid = -1;
    }
    if (s.Line >= 0) {
        close(s.Line);
        s.Line = -1;
    }
}

namespace {

Clock::time_point After(double seconds)
{
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

bool ReadUntil(int fd, const std::string& text, double timeoutSeconds, std::string& received)
{
    auto deadline = After(timeoutSeconds);
    // Text already at the tail counts as arrived: with 20 bytes held and 13 sought, the search
    // starts at 7. The start stays fixed, so text split across reads is found.
    size_t from = received.size() > text.size() ? received.size() - text.size() : 0;
    while (received.find(text, from) == std::string::npos)
        if (ReadFromChild(fd, deadline, received) != ChildRead::Bytes)
            return false;
    return true;
}

bool ReadSome(int fd, double timeoutSeconds, std::string& received)
{
    return ReadFromChild(fd, After(timeoutSeconds), received) == ChildRead::Bytes;
}

void Drain(int fd)
{
    std::string dropped;
    DrainFromChild(fd, dropped);
}

double Quantile(std::vector<double> samples, double share)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Rounds to the nearest rank: 5 samples at share 0.9 give 3.6 + 0.5, so index 4, the largest.
    size_t at = static_cast<size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(at, samples.size() - 1)];
}

void PrintFigure(const std::string& what, double figure, const std::string& reference,
                 double referenceFigure, const std::string& unit, double goal)
{
    std::printf("  %-34s %9.3f %s   %-24s %9.3f %s   ratio %5.2f", what.c_str(), figure,
                unit.c_str(), reference.c_str(), referenceFigure, unit.c_str(),
                figure / referenceFigure);
    // The goal is only printed; a ratio above it fails nothing.
    if (goal > 0)
        std::printf("   goal <= %.2f\n", goal);
    else
        std::printf("   (no goal)\n");
}

}  // namespace bench
