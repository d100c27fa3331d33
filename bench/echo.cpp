// A key from the caller to its echo on the line: the real drav at the
// maiden-name prompt (which echoes '*' for a key and erases it again for
// Backspace) beside a minimal C echo (read, write), both on sockets, keys
// sent to the two in turn with a short gap, so that each is waiting for
// input when its key arrives, as with a caller who types.
//
// Usage: bench_echo [keys (default 400)] [gap in ms (default 2)] [door
// program (default the drav built with it)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <unistd.h>

#include "bench/door_run.h"

#ifndef DRAV_BINARY
#define DRAV_BINARY "drav"
#endif
#ifndef ECHO_BINARY
#define ECHO_BINARY "bench_echo_c"
#endif

namespace {

// Time to the first byte of the answer; then the whole answer is read.
double KeyToByte(int fd, char key, const std::string& answer)
{
    bench::Drain(fd);
    std::string received;
    auto sent = bench::Clock::now();
    if (write(fd, &key, 1) != 1)
        bench::Fail("cannot send a key");
    if (!bench::ReadSome(fd, 2.0, received))
        bench::Fail("no answer to a key");
    double ms = bench::Milliseconds(bench::Clock::now() - sent);
    if (!bench::ReadUntil(fd, answer, 2.0, received))
        bench::Fail("answer cut short: " + received);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    int keys = argc > 1 ? std::atoi(argv[1]) : 400;
    int gap = argc > 2 ? std::atoi(argv[2]) : 2;
    if (keys < 2 || gap < 0)
        bench::Fail("usage: bench_echo [keys >= 2] [gap in ms >= 0]");
    std::signal(SIGPIPE, SIG_IGN);
    const std::string dir = bench::MakeScratch();
    bench::Started door = bench::StartOnSocket(dir, argc > 3 ? argv[3] : DRAV_BINARY);
    bench::Started echo = bench::StartOnSocket(dir, ECHO_BINARY);
    std::string received;
    if (!bench::ReadUntil(door.Line, "Maiden Name: ", 20.0, received))
        bench::Fail("the door never reached the prompt (see " + dir + "/stderr.txt)");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::vector<double> doorMs, echoMs;
    for (int i = 0; i < keys; ++i) {
        // A key, then Backspace, so the field never fills.
        bool typed = i % 2 == 0;
        char key = typed ? 'a' : '\b';
        std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        doorMs.push_back(KeyToByte(door.Line, key, typed ? "*" : "\b \b"));
        std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        echoMs.push_back(KeyToByte(echo.Line, key, std::string(1, key)));
    }
    bench::Stop(door);
    bench::Stop(echo);
    bench::RemoveScratch(dir);
    std::printf("a key to the first byte of its echo on a socket (%d keys each, %d ms apart):\n",
                keys, gap);
    bench::PrintFigure("drav at the prompt, p50", 1000 * bench::Quantile(doorMs, 0.5),
                       "C echo, p50", 1000 * bench::Quantile(echoMs, 0.5), "us", 1.15);
    bench::PrintFigure("drav at the prompt, p90", 1000 * bench::Quantile(doorMs, 0.9),
                       "C echo, p90", 1000 * bench::Quantile(echoMs, 0.9), "us", 1.15);
    return 0;
}
