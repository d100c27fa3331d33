// What the start-up, echo and idle benchmarks share: a scratch directory with a
// drop file, the real drav (or a reference program) started on one end of a
// socket pair, reading what it sends with a deadline, and the figures.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace bench {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d);

[[noreturn]] void Fail(const std::string& what);

// A new scratch directory holding a drop file for a remote caller at 38400
// baud (or a local session) in plain text, so that a prompt comes as one run
// of characters, with an hour left; removed by RemoveScratch.
std::string MakeScratch(bool local = false);
// The same drop file written into a directory of one's own.
void WriteDropFile(const std::string& dir, bool local = false);
void RemoveScratch(const std::string& dir);

// A program started with its standard input and output on one end of a
// socket pair, in a session of its own without a terminal, its errors in
// dir/stderr.txt. Line is our end.
struct Started {
    pid_t Pid = -1;
    int Line = -1;
    Clock::time_point At;  // just before the fork
};
// cpu: the one processor it may run on, or -1 for any.
Started StartOnSocket(const std::string& dir, const std::string& program, int cpu = -1);

// The processors this process may run on, in order.
std::vector<int> AllowedCpus();
// Keeps this process to one processor.
void RunOn(int cpu);
// Ends it (SIGKILL unless it has ended) and closes our end.
void Stop(Started& started);

// Reads what it sends until text has arrived; false on the deadline or when
// the line closes. Received keeps everything read.
bool ReadUntil(int fd, const std::string& text, double timeoutSeconds, std::string& received);
// Waits for the next bytes, whatever they are; false on the deadline.
bool ReadSome(int fd, double timeoutSeconds, std::string& received);
void Drain(int fd);

// The value below which the given share of the (unsorted) samples lie.
double Quantile(std::vector<double> samples, double share);

// One figure beside its reference from the same run: both, their ratio and
// the goal for the ratio (none when it is 0).
void PrintFigure(const std::string& what, double figure, const std::string& reference,
                 double referenceFigure, const std::string& unit, double goal);

}  // namespace bench
