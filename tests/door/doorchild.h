// What every test that runs the real drav as a child shares: the argument
// vector made before fork, and the caller's end of the line with the
// reading, writing, waiting and exit of the child. The classes that start
// the door decide how the line is made and handed over.
#pragma once

#include "tests/child_process.h"

#include <chrono>
#include <string>
#include <vector>

// "drav" and the arguments as execv takes them, made before fork.
struct DoorArgv : ChildArgv {
    explicit DoorArgv(const std::vector<std::string>& arguments) : ChildArgv("drav", arguments) {}
};

class DoorChild : protected ChildProcess {
public:
    DoorChild(const DoorChild&) = delete;
    DoorChild& operator=(const DoorChild&) = delete;

    bool Started() const { return Pid > 0 && Fd >= 0; }

    // Reads until at least count bytes have come, the line has closed or
    // the time is up. True when the bytes are there.
    bool WaitForCount(size_t count, int timeoutMs = 15000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Received.size() < count && !Eof && Clock::now() < deadline)
            ReadSome(deadline);
        return Received.size() >= count;
    }

    // Reads until the door's end of the line has closed.
    bool ReadToEnd(int timeoutMs = 15000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!Eof && Clock::now() < deadline)
            ReadSome(deadline);
        return Eof;
    }

    using ChildProcess::Running;

    // The exit code, or -1 when the door had to be killed (or died by a
    // signal).
    int WaitExit(int timeoutMs = 15000)
    {
        if (!AwaitEnd(timeoutMs)) {
            Kill();
            return -1;
        }
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }

    std::string Received;
    bool Eof = false;

protected:
    using Clock = std::chrono::steady_clock;

    // killGroup: the door is killed with its whole process group (it is the
    // group's leader, by setsid), not only itself.
    explicit DoorChild(bool killGroup) { KillGroup = killGroup; }

    ~DoorChild()
    {
        Kill();
        if (Fd >= 0)
            close(Fd);
        if (TypeFd >= 0)
            close(TypeFd);
    }

    // All of bytes in writes of the caller's end (see WriteToChild).
    void WriteAll(const std::string& bytes, bool socket)
    {
        WriteToChild(TypeFd >= 0 ? TypeFd : Fd, bytes, socket);
    }

    // The caller hangs up.
    void CloseLine(bool socket)
    {
        if (socket)
            shutdown(Fd, SHUT_RDWR);
        close(Fd);
        Fd = -1;
        if (TypeFd >= 0)
            close(TypeFd);
        TypeFd = -1;
    }

    int Fd = -1;      // the caller's end: what the door sends is read here
    int TypeFd = -1;  // where the caller types, when not Fd (a pair of pipes)

private:
    void ReadSome(Clock::time_point deadline)
    {
        if (ReadFromChild(Fd, deadline, Received) == ChildRead::Closed)
            Eof = true;
    }
};
