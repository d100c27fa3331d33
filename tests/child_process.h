// A program run in a child process with its line held by the parent, as a
// BBS or a SysOp starts it: what the tests that run the real programs (or a
// piece of them) and the benches that time them share. The child's session,
// directory and descriptors are set up here between fork and the body; the
// callers decide what the line is and what the child runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A program's name and arguments as execv takes them. Made before fork, so
// that the child has nothing to build; the pointers point into Text, so it
// stays where it is made.
struct ChildArgv {
    ChildArgv(const std::string& name, const std::vector<std::string>& arguments) : Text{name}
    {
        Text.insert(Text.end(), arguments.begin(), arguments.end());
        for (auto& a : Text)
            Pointers.push_back(a.data());
        Pointers.push_back(nullptr);
    }
    ChildArgv(const ChildArgv&) = delete;
    ChildArgv& operator=(const ChildArgv&) = delete;

    char** Data() { return Pointers.data(); }

    std::vector<std::string> Text;
    std::vector<char*> Pointers;
};

// How the child is set up before its body runs, in this order: a session of
// its own, the controlling terminal, the parent's descriptors closed, the
// directory, the descriptors given, every other one closed. All of it is
// made before fork; the child only makes system calls.
struct ChildSetup {
    int Terminal = -1;               // made the child's controlling terminal (/dev/tty)
    std::vector<int> Close;          // the parent's ends, closed in the child
    const char* Directory = nullptr; // the working directory; the child exits 126 without it
    // {ours, theirs}: our descriptor at the child's number, and at that one
    // only. Ours may be any number, 0 to 2 included (a test run with standard
    // input closed has its sockets there): each is moved out of the way
    // before any is placed.
    std::vector<std::pair<int, int>> Give;
    bool CloseRest = false;          // every descriptor from 3 up not given is closed
};

// Opens a file for the child's standard error or output, created afresh; -1
// when it cannot be. Close-on-exec, so only the number it is given at keeps
// it in the program the child runs.
inline int OpenChildOutput(const std::string& path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// A pseudo-terminal's two ends, the slave not the caller's controlling
// terminal; size null leaves the kernel's (none).
inline bool OpenPseudoTerminal(int& master, int& slave, const winsize* size = nullptr)
{
    master = slave = -1;
    return openpty(&master, &slave, nullptr, nullptr, size) == 0;
}

inline void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// True when the child's descriptor fd is one of those given.
inline bool IsGiven(const ChildSetup& setup, size_t count, int fd)
{
    for (size_t i = 0; i < count; ++i)
        if (setup.Give[i].first >= 0 && setup.Give[i].second == fd)
            return true;
    return false;
}

// In the child, between fork and its body.
inline void SetUpChild(const ChildSetup& setup)
{
    setsid();
    if (setup.Terminal >= 0)
        ioctl(setup.Terminal, TIOCSCTTY, 0);
    for (int fd : setup.Close)
        close(fd);
    if (setup.Directory && chdir(setup.Directory) != 0)
        _exit(126);
    // At most a handful are given; a fixed array keeps the child from
    // allocating.
    int moved[8];
    size_t count = std::min<size_t>(setup.Give.size(), 8);
    for (size_t i = 0; i < count; ++i)
        moved[i] = setup.Give[i].first >= 0 ? fcntl(setup.Give[i].first, F_DUPFD_CLOEXEC, 100) : -1;
    for (size_t i = 0; i < count; ++i)
        if (moved[i] >= 0)
            dup2(moved[i], setup.Give[i].second);
    // What was given is the child's at the new number only.
    for (size_t i = 0; i < count; ++i) {
        if (moved[i] < 0)
            continue;
        close(moved[i]);
        if (!IsGiven(setup, count, setup.Give[i].first))
            close(setup.Give[i].first);
    }
    if (setup.CloseRest)
        for (int fd = 3; fd < 1024; ++fd)
            if (!IsGiven(setup, count, fd))
                close(fd);
}

// Forks; the child is set up as told and runs body, which execs or ends
// with _exit (the child exits 127 should it return). The child's process
// id, or -1.
inline pid_t StartChild(const ChildSetup& setup, const std::function<void()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        SetUpChild(setup);
        body();
        _exit(127);
    }
    return pid;
}

// The child: started once, killed (with its process group when KillGroup)
// and reaped at the latest when this ends.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Kill(); }

    // Forks; the child is set up as told and runs body, which execs or
    // ends with _exit (the child exits 127 should it return). False when
    // there is no child.
    bool Start(const ChildSetup& setup, const std::function<void()>& body)
    {
        Pid = StartChild(setup, body);
        return Pid > 0;
    }

    // False once it has ended (and is reaped).
    bool Running()
    {
        if (Pid <= 0 || Reaped)
            return false;
        if (waitpid(Pid, &Status, WNOHANG) == Pid)
            Reaped = true;
        return !Reaped;
    }

    // Waits at most timeoutMs for its end, calling meanwhile (which should
    // take a few milliseconds) between looks. True when it has ended.
    bool AwaitEnd(int timeoutMs, const std::function<void()>& meanwhile = {})
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running() && std::chrono::steady_clock::now() < until) {
            if (meanwhile)
                meanwhile();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !Running();
    }

    // Sends SIGKILL, unless it has ended, and reaps it.
    void Kill()
    {
        if (Pid <= 0 || Reaped)
            return;
        if (KillGroup)
            kill(-Pid, SIGKILL);
        kill(Pid, SIGKILL);
        waitpid(Pid, &Status, 0);
        Reaped = true;
    }

    pid_t Pid = -1;
    bool Reaped = false;
    int Status = 0;  // as waitpid gives it, once reaped
    // The child leads a process group of its own (setsid) and is killed
    // with all of it.
    bool KillGroup = false;
};

enum class ChildRead { Bytes, Nothing, Closed };

// One wait for bytes on fd until the deadline, and one read of them,
// appended to into. Closed when the other end has gone (a closed
// pseudo-terminal reads as EIO).
inline ChildRead ReadFromChild(int fd, std::chrono::steady_clock::time_point deadline,
                               std::string& into)
{
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return ChildRead::Nothing;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()) + 1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return ChildRead::Nothing;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
            return ChildRead::Bytes;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return ChildRead::Nothing;
        return ChildRead::Closed;
    }
}

// Whatever is waiting on fd now, appended to into.
inline void DrainFromChild(int fd, std::string& into)
{
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    ssize_t n;
    while (poll(&p, 1, 0) > 0 && (n = read(fd, buf, sizeof buf)) > 0)
        into.append(buf, static_cast<size_t>(n));
}

// All of bytes in writes to the child's line, or up to the first error other
// than a full or interrupted line; send on a socket, so that a closed one
// fails rather than raising SIGPIPE.
inline void WriteToChild(int fd, const std::string& bytes, bool socket)
{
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
