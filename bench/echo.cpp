// A key from the caller to its echo on the line: the real drav at the
// maiden-name prompt (which echoes '*' for a key and erases it again for
// Backspace) beside a minimal C echo (read, write), both on sockets, keys
// sent to the two in turn with a short gap, so that each is waiting for
// input when its key arrives, as with a caller who types.
//
// Where the scheduler puts a woken program moves a key's time by more than
// the door's own work does, and differs from one start to the next. So the
// two programs share one processor, the bench keeps to another, and the
// pair moves to other processors each round, both started afresh; the
// figures pool every round's keys.
//
// Keys 2 ms apart find both programs' pages warm; 100 ms apart, as a caller
// types, they find them gone cold, which is when the door's key path costs
// most (scripts/bench runs both).
//
// Usage: bench_echo [keys a round (default 400)] [gap in ms (default 2)]
// [door program (default the drav built with it)] [rounds (default 5)]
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

struct Round {
    std::vector<double> DoorMs, EchoMs;
};

// One round: both programs started on programCpu (-1: anywhere), the keys
// sent to the two in turn.
Round RunRound(const std::string& door, int programCpu, int keys, int gap)
{
    const std::string dir = bench::MakeScratch();
    bench::Started started = bench::StartOnSocket(dir, door, programCpu);
    bench::Started echo = bench::StartOnSocket(dir, ECHO_BINARY, programCpu);
    std::string received;
    if (!bench::ReadUntil(started.Line, "Maiden Name: ", 20.0, received))
        bench::Fail("the door never reached the prompt (see " + dir + "/stderr.txt)");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Round round;
    for (int i = 0; i < keys; ++i) {
        // A key, then Backspace, so the field never fills.
        bool typed = i % 2 == 0;
        char key = typed ? 'a' : '\b';
        std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        round.DoorMs.push_back(KeyToByte(started.Line, key, typed ? "*" : "\b \b"));
        std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        round.EchoMs.push_back(KeyToByte(echo.Line, key, std::string(1, key)));
    }
    bench::Stop(started);
    bench::Stop(echo);
    bench::RemoveScratch(dir);
    return round;
}

}  // namespace

int main(int argc, char** argv)
{
    int keys = argc > 1 ? std::atoi(argv[1]) : 400;
    int gap = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string door = argc > 3 ? argv[3] : DRAV_BINARY;
    int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    if (keys < 2 || gap < 0 || rounds < 1)
        bench::Fail("usage: bench_echo [keys >= 2] [gap in ms >= 0] [door] [rounds >= 1]");
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<int> cpus = bench::AllowedCpus();
    const bool pinned = cpus.size() >= 2;

    std::printf("a key to the first byte of its echo on a socket (%d rounds of %d keys each, "
                "%d ms apart; %s):\n",
                rounds, keys, gap,
                pinned ? "the two programs on one processor, the bench on another"
                       : "one processor only, shared with the bench");
    std::vector<double> doorMs, echoMs, ratios;
    for (int r = 0; r < rounds; ++r) {
        int benchCpu = -1, programCpu = -1;
        if (pinned) {
            benchCpu = cpus[(2 * static_cast<size_t>(r)) % cpus.size()];
            programCpu = cpus[(2 * static_cast<size_t>(r) + 1) % cpus.size()];
            bench::RunOn(benchCpu);
        }
        Round round = RunRound(door, programCpu, keys, gap);
        double doorP50 = bench::Quantile(round.DoorMs, 0.5), echoP50 = bench::Quantile(round.EchoMs, 0.5);
        std::printf("  round %d (bench on %d, programs on %d): p50 %.1f us against %.1f us, ratio %.2f\n",
                    r + 1, benchCpu, programCpu, 1000 * doorP50, 1000 * echoP50, doorP50 / echoP50);
        ratios.push_back(doorP50 / echoP50);
        doorMs.insert(doorMs.end(), round.DoorMs.begin(), round.DoorMs.end());
        echoMs.insert(echoMs.end(), round.EchoMs.begin(), round.EchoMs.end());
    }
    bench::PrintFigure("drav at the prompt, p50", 1000 * bench::Quantile(doorMs, 0.5),
                       "C echo, p50", 1000 * bench::Quantile(echoMs, 0.5), "us", 1.15);
    std::printf("  %-34s rounds' p50 ratio min / median / max %5.2f / %5.2f / %5.2f\n", "",
                bench::Quantile(ratios, 0), bench::Quantile(ratios, 0.5), bench::Quantile(ratios, 1));
    bench::PrintFigure("drav at the prompt, p90", 1000 * bench::Quantile(doorMs, 0.9),
                       "C echo, p90", 1000 * bench::Quantile(echoMs, 0.9), "us", 0);
    return 0;
}
