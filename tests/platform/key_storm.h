// A program started on a pseudo-terminal still in cooked mode, as its
// controlling terminal and its standard input and output, while the other
// side types interrupt, quit and suspend keys (Ctrl-C, Ctrl-\, Ctrl-Z) from
// the program's first act on: a caller mashing keys while a BBS starts the
// door, or a SysOp while the editor starts.
//
// No program can guard the time the loader takes before its main, and a
// stream of keys would end any program there. So the program is held (traced)
// until its first system call that opens a file of its own, which is where
// its own code has begun; the storm starts there.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/child_process.h"

class KeyStorm {
public:
    // Runs binary in directory, typing the keys for stormMs.
    KeyStorm(const std::string& binary, const std::string& directory, int stormMs)
    {
        int slave = -1;
        winsize size{25, 80, 0, 0};
        if (!OpenPseudoTerminal(master_, slave, &size))
            return;
        int errors = OpenChildOutput(directory + "/stderr.txt");
        ChildSetup setup;
        setup.Terminal = slave;
        setup.Directory = directory.c_str();
        setup.Give = {{slave, 0}, {slave, 1}, {errors >= 0 ? errors : slave, 2}};
        setup.CloseRest = true;
        child_.Start(setup, [&] {
            setenv("TERM", "xterm", 1);
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        });
        close(slave);
        if (errors >= 0)
            close(errors);
        SetNonBlocking(master_);
        if (child_.Pid < 0 || !HoldUntilFirstOwnOpen())
            return;
        auto until = Clock::now() + std::chrono::milliseconds(stormMs);
        while (Clock::now() < until && Alive()) {
            ssize_t ignored = write(master_, "\x03\x1c\x1a", 3);
            (void)ignored;
            Drain();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    ~KeyStorm()
    {
        child_.Kill();
        if (master_ >= 0)
            close(master_);
    }

    bool Alive() { return child_.Running(); }

    // Ends it as a BBS would (SIGTERM); how it ended: "exit N", "signal N",
    // or "still running".
    std::string End(int timeoutMs = 5000)
    {
        if (Alive())
            kill(child_.Pid, SIGTERM);
        if (!child_.AwaitEnd(timeoutMs, [this] {
                Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }))
            return "still running";
        if (WIFSIGNALED(child_.Status))
            return "signal " + std::to_string(WTERMSIG(child_.Status));
        return "exit " + std::to_string(WEXITSTATUS(child_.Status));
    }

    // What the program wrote (and the terminal echoed).
    std::string Output;
    // The file of its first own open, and whether the three signals were
    // ignored by then.
    std::string FirstOpen;
    bool IgnoredAtFirstOpen = false;

private:
    using Clock = std::chrono::steady_clock;

    // Files of the loader and of a sanitizer's runtime, not of the program.
    static bool LoadersFile(const std::string& path)
    {
        return path.rfind("/proc/", 0) == 0 || path.rfind("/sys/", 0) == 0 ||
               path.find("ld.so") != std::string::npos || path.find(".so") != std::string::npos;
    }

    // SIGINT, SIGQUIT and SIGTSTP all in the ignored set.
    bool KeysIgnored() const
    {
        std::ifstream status("/proc/" + std::to_string(child_.Pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigIgn:", 0) == 0) {
                unsigned long long set = std::stoull(line.substr(7), nullptr, 16);
                auto bit = [](int sig) { return 1ULL << (sig - 1); };
                unsigned long long keys = bit(SIGINT) | bit(SIGQUIT) | bit(SIGTSTP);
                return (set & keys) == keys;
            }
        return false;
    }

    std::string PathAt(uint64_t address) const
    {
        std::ifstream memory("/proc/" + std::to_string(child_.Pid) + "/mem", std::ios::binary);
        memory.seekg(static_cast<std::streamoff>(address));
        std::string path;
        char c;
        while (path.size() < 4096 && memory.get(c) && c != '\0')
            path += c;
        return path;
    }

    // Runs the traced child to its first own open, then lets it go.
    bool HoldUntilFirstOwnOpen()
    {
        int status = 0;
        if (waitpid(child_.Pid, &status, 0) != child_.Pid || !WIFSTOPPED(status))
            return false;
        ptrace(PTRACE_SETOPTIONS, child_.Pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
        int deliver = 0;
        for (;;) {
            ptrace(PTRACE_SYSCALL, child_.Pid, nullptr, deliver);
            deliver = 0;
            if (waitpid(child_.Pid, &status, 0) != child_.Pid || !WIFSTOPPED(status))
                return false;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                deliver = WSTOPSIG(status);
                continue;
            }
            __ptrace_syscall_info info{};
            ptrace(PTRACE_GET_SYSCALL_INFO, child_.Pid, sizeof info, &info);
            if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
                continue;
            uint64_t pathArgument = 0;
            if (info.entry.nr == SYS_openat)
                pathArgument = info.entry.args[1];
#ifdef SYS_open
            else if (info.entry.nr == SYS_open)
                pathArgument = info.entry.args[0];
#endif
            else
                continue;
            FirstOpen = PathAt(pathArgument);
            if (LoadersFile(FirstOpen))
                continue;
            IgnoredAtFirstOpen = KeysIgnored();
            ptrace(PTRACE_DETACH, child_.Pid, nullptr, 0);
            return true;
        }
    }

    void Drain() { DrainFromChild(master_, Output); }

    int master_ = -1;
    ChildProcess child_;
};
