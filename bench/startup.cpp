// Start to the first byte on the caller's line: the real drav, started by
// the BBS for a remote caller on a socket, beside a C++ hello in the same run,
// in turns. Both pause one second before their first byte (the door's pause
// is the one that keeps the driver's set-up message readable), and it is
// taken off both, so the figures are the start-up alone.
//
// Usage: bench_startup [pairs of runs (default 15)] [door program (default
// the drav built with it)]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <csignal>

#include "bench/door_run.h"

#ifndef DRAV_BINARY
#define DRAV_BINARY "drav"
#endif
#ifndef HELLO_BINARY
#define HELLO_BINARY "bench_hello"
#endif

namespace {

constexpr double PauseMs = 1000.0;

double FirstByte(const std::string& program, const std::string& dir)
{
    bench::Started s = bench::StartOnSocket(dir, program);
    std::string received;
    if (!bench::ReadSome(s.Line, 20.0, received))
        bench::Fail(program + " sent nothing (see " + dir + "/stderr.txt)");
    double ms = bench::Milliseconds(bench::Clock::now() - s.At) - PauseMs;
    bench::Stop(s);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    int pairs = argc > 1 ? std::atoi(argv[1]) : 15;
    if (pairs < 1)
        bench::Fail("usage: bench_startup [pairs of runs >= 1]");
    const std::string program = argc > 2 ? argv[2] : DRAV_BINARY;
    std::signal(SIGPIPE, SIG_IGN);
    const std::string dir = bench::MakeScratch();
    std::vector<double> door, hello;
    FirstByte(program, dir);  // the programs into the page cache
    FirstByte(HELLO_BINARY, dir);
    for (int i = 0; i < pairs; ++i) {
        door.push_back(FirstByte(program, dir));
        hello.push_back(FirstByte(HELLO_BINARY, dir));
    }
    bench::RemoveScratch(dir);
    std::printf("start to the first byte on a socket, less the 1 s pause (%d runs each):\n", pairs);
    bench::PrintFigure("drav, median", bench::Quantile(door, 0.5), "C++ hello, median",
                       bench::Quantile(hello, 0.5), "ms", 1.2);
    bench::PrintFigure("drav, fastest", bench::Quantile(door, 0), "C++ hello, fastest",
                       bench::Quantile(hello, 0), "ms", 1.2);
    return 0;
}
