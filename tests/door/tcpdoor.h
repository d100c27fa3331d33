// The real drav with the caller on a loopback TCP connection, as a BBS with
// a telnet listener hands it over: either on standard input and output, or
// left open at a descriptor of its own with standard input /dev/null and
// standard output a log file (WWIV's socket mode, Synchronet's "Socket" I/O,
// Maximus NG's door32). The test is the caller's telnet client.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

enum class TcpHandOver {
    Stdio,       // the socket is standard input and output
    AtSix,       // the socket at descriptor 6, stdin /dev/null
    NoneAtSix,   // nothing at descriptor 6, stdin /dev/null
};

// Both ends of one loopback TCP connection; -1 when none could be made.
inline bool LoopbackConnection(int& client, int& server)
{
    client = server = -1;
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool ok = listener >= 0 &&
              bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(listener, 1) == 0 &&
              getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (ok) {
        client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ok = client >= 0 &&
             connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (ok)
            server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ok = ok && server >= 0;
    }
    if (listener >= 0)
        close(listener);
    if (!ok) {
        if (client >= 0)
            close(client);
        client = server = -1;
    }
    return ok;
}

class TcpDoor {
public:
    TcpDoor(const std::string& directory, const std::vector<std::string>& arguments,
            TcpHandOver how)
    {
        int doorEnd = -1;
        if (!LoopbackConnection(Fd, doorEnd))
            return;
        std::string binary = DRAV_BINARY;
        std::vector<std::string> argvText = {"drav"};
        argvText.insert(argvText.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = directory + "/stdout.txt";
        const std::string errors = directory + "/stderr.txt";

        Pid = fork();
        if (Pid == 0) {
            // No controlling terminal: the local screen is headless.
            setsid();
            if (chdir(directory.c_str()) != 0)
                _exit(126);
            // Out of the way of the descriptors set up below: a test run
            // with standard input closed has its sockets at 0 to 2.
            doorEnd = fcntl(doorEnd, F_DUPFD, 100);
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                dup2(err, 2);
            if (how == TcpHandOver::Stdio) {
                dup2(doorEnd, 0);
                dup2(doorEnd, 1);
            } else {
                int null = open("/dev/null", O_RDONLY);
                int log = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(null, 0);
                dup2(log, 1);
                if (how == TcpHandOver::AtSix)
                    dup2(doorEnd, 6);
            }
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != 6 || how != TcpHandOver::AtSix)
                    close(fd);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(doorEnd);
        fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    }

    ~TcpDoor()
    {
        if (Pid > 0 && !Reaped) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Fd >= 0)
            close(Fd);
    }

    bool Started() const { return Pid > 0 && Fd >= 0; }

    bool WaitForCount(size_t count, int timeoutMs = 15000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Received.size() < count && !Eof && Clock::now() < deadline)
            ReadSome(deadline);
        return Received.size() >= count;
    }

    bool ReadToEnd(int timeoutMs = 15000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!Eof && Clock::now() < deadline)
            ReadSome(deadline);
        return Eof;
    }

    // Sent as one write, so that a test can cut what it sends where it likes.
    void Send(const std::string& bytes)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = send(Fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n > 0)
                at += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    void HangUp()
    {
        shutdown(Fd, SHUT_RDWR);
        close(Fd);
        Fd = -1;
    }

    bool Running()
    {
        if (Reaped)
            return false;
        if (waitpid(Pid, &Status, WNOHANG) == Pid) {
            Reaped = true;
            return false;
        }
        return true;
    }

    // The exit code, or -1 when the door had to be killed.
    int WaitExit(int timeoutMs = 15000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (Running()) {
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
            Eof = true;
    }

    int Fd = -1;
    pid_t Pid = -1;
    bool Reaped = false;
    int Status = 0;
};
