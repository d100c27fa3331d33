// The real drav, run as a BBS runs a native door: in a directory of its own,
// its standard input and output on the caller's line (one end of a socket
// pair, or the slave of a pseudo-terminal), in a new session without a
// controlling terminal of its own, so its local screen is headless. The
// test is the caller at the other end. Every wait is bounded; a door that
// is still running when the test ends is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

enum class LineKind { Socket, Pty };

class DoorProcess {
public:
    DoorProcess(const std::string& directory, const std::vector<std::string>& arguments,
                LineKind kind)
        : Kind(kind)
    {
        int childEnd = -1;
        if (kind == LineKind::Socket) {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
                return;
            Fd = pair[0];
            childEnd = pair[1];
        } else {
            Fd = posix_openpt(O_RDWR | O_NOCTTY);
            if (Fd < 0 || grantpt(Fd) != 0 || unlockpt(Fd) != 0)
                return;
            const char* name = ptsname(Fd);
            childEnd = name ? open(name, O_RDWR | O_NOCTTY) : -1;
            if (childEnd < 0)
                return;
        }
        // Everything the child needs is made before fork.
        std::string binary = DRAV_BINARY;
        std::vector<std::string> argvText = {"drav"};
        argvText.insert(argvText.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string errors = directory + "/stderr.txt";

        Pid = fork();
        if (Pid == 0) {
            setsid();
            // A BBS makes the caller's pseudo-terminal the door's controlling
            // terminal; the door must not take it for its local screen.
            if (kind == LineKind::Pty)
                ioctl(childEnd, TIOCSCTTY, 0);
            if (chdir(directory.c_str()) != 0)
                _exit(126);
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(childEnd, 0);
            dup2(childEnd, 1);
            if (err >= 0)
                dup2(err, 2);
            for (int fd = 3; fd < 256; ++fd)
                close(fd);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(childEnd);
        fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    }

    ~DoorProcess()
    {
        if (Pid > 0 && !Reaped) {
            kill(-Pid, SIGKILL);
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Fd >= 0)
            close(Fd);
    }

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

    // Types as the caller, who answers a prompt once it has arrived: the door
    // drops keys typed ahead of a prompt, but it purges before the prompt
    // reaches the line, so no pause is needed.
    void Type(const std::string& bytes)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = Kind == LineKind::Socket
                            ? send(Fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL)
                            : write(Fd, bytes.data() + at, bytes.size() - at);
            if (n > 0)
                at += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    // The caller hangs up.
    void HangUp()
    {
        if (Kind == LineKind::Socket)
            shutdown(Fd, SHUT_RDWR);
        close(Fd);
        Fd = -1;
    }

    // A signal for the door, as the BBS or the line's hang-up sends it.
    void Signal(int number)
    {
        if (Pid > 0 && !Reaped)
            kill(Pid, number);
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
            kill(-Pid, SIGKILL);
            kill(Pid, SIGKILL);
            waitpid(Pid, &Status, 0);
            Reaped = true;
            return -1;
        }
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }

    std::string Received;
    bool Eof = false;

private:
    using Clock = std::chrono::steady_clock;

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

    LineKind Kind;
    int Fd = -1;
    pid_t Pid = -1;
    bool Reaped = false;
    int Status = 0;
};
