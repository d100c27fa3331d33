// What every test that runs the real drav as a child shares: the argument
// vector made before fork, and the caller's end of the line with the
// reading, writing, waiting and exit of the child. The classes that start
// the door decide how the line is made and handed over.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// "drav" and the arguments as execv takes them. Made before fork, so that
// the child has nothing to build; the pointers point into Text, so it stays
// where it is made.
struct DoorArgv {
    explicit DoorArgv(const std::vector<std::string>& arguments) : Text{"drav"}
    {
        Text.insert(Text.end(), arguments.begin(), arguments.end());
        for (auto& a : Text)
            Pointers.push_back(a.data());
        Pointers.push_back(nullptr);
    }
    DoorArgv(const DoorArgv&) = delete;
    DoorArgv& operator=(const DoorArgv&) = delete;

    char** Data() { return Pointers.data(); }

    std::vector<std::string> Text;
    std::vector<char*> Pointers;
};

class DoorChild {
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

    bool Running()
    {
        if (Reaped)
            return false;
        int status = 0;
        if (waitpid(Pid, &status, WNOHANG) == Pid) {
            Reaped = true;
            Status = status;
            return false;
        }
        return true;
    }

    // The exit code, or -1 when the door had to be killed (or died by a
    // signal).
    int WaitExit(int timeoutMs = 15000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (Running()) {
            Kill();
            waitpid(Pid, &Status, 0);
            Reaped = true;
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
    explicit DoorChild(bool killGroup) : KillGroup(killGroup) {}

    ~DoorChild()
    {
        if (Pid > 0 && !Reaped) {
            Kill();
            waitpid(Pid, nullptr, 0);
        }
        if (Fd >= 0)
            close(Fd);
        if (TypeFd >= 0)
            close(TypeFd);
    }

    // All of bytes in writes of the caller's end, or up to the first error
    // other than a full or interrupted line; send on a socket, so that a
    // closed one fails rather than raising SIGPIPE.
    void WriteAll(const std::string& bytes, bool socket)
    {
        const int fd = TypeFd >= 0 ? TypeFd : Fd;
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = socket ? send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL)
                               : write(fd, bytes.data() + at, bytes.size() - at);
            if (n > 0)
                at += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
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
    pid_t Pid = -1;
    bool Reaped = false;
    int Status = 0;

private:
    void Kill()
    {
        if (KillGroup)
            kill(-Pid, SIGKILL);
        kill(Pid, SIGKILL);
    }

    void ReadSome(Clock::time_point deadline)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{Fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<int64_t>(1, left.count()))) <= 0)
            return;
        char buf[4096];
        ssize_t n = read(Fd, buf, sizeof buf);
        if (n > 0)
            Received.append(buf, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            Eof = true;  // a closed pseudo-terminal reads as EIO
    }

    bool KillGroup;
};
