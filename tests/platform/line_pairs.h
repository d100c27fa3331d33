// Both ends of a line for the link tests: the door's descriptors and the far
// end that plays the BBS, over a socket pair, two pipes or a pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/signals.h"

enum class LineKind { Socket, Pipe, Pty };

// A test run on every kind of line, named by it; the link's signal handlers
// installed, with no signal left over from a test before.
struct OnEveryLine : ::testing::TestWithParam<LineKind> {
    void SetUp() override
    {
        InstallSignalHandlers();
        ClearSignalFlags();
    }
};

inline auto EveryLineKind()
{
    return ::testing::Values(LineKind::Socket, LineKind::Pipe, LineKind::Pty);
}

inline std::string LineKindName(const ::testing::TestParamInfo<LineKind>& info)
{
    switch (info.param) {
    case LineKind::Socket: return "Socket";
    case LineKind::Pipe: return "Pipe";
    default: return "Pty";
    }
}

struct LinePair {
    int LinkIn = -1, LinkOut = -1;  // the door's standard input and output
    int FarRead = -1, FarWrite = -1;  // what the door wrote / what it reads
    std::vector<int> Fds;

    explicit LinePair(LineKind kind)
    {
        if (kind == LineKind::Socket) {
            int sv[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) == 0) {
                LinkIn = LinkOut = sv[0];
                FarRead = FarWrite = sv[1];
                Fds = {sv[0], sv[1]};
            }
        } else if (kind == LineKind::Pipe) {
            int toLink[2], fromLink[2];
            if (pipe(toLink) == 0 && pipe(fromLink) == 0) {
                LinkIn = toLink[0];
                FarWrite = toLink[1];
                LinkOut = fromLink[1];
                FarRead = fromLink[0];
                Fds = {toLink[0], toLink[1], fromLink[0], fromLink[1]};
            }
        } else {
            int master, slave;
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
                LinkIn = LinkOut = slave;
                FarRead = FarWrite = master;
                Fds = {master, slave};
            }
        }
    }
    ~LinePair()
    {
        for (int fd : Fds)
            close(fd);
    }
    // The far end goes away.
    void CloseFar()
    {
        CloseFd(FarRead);
        CloseFd(FarWrite);
    }
    void CloseFd(int& fd)
    {
        for (int& f : Fds)
            if (f == fd && f >= 0) {
                close(f);
                f = -1;
            }
        fd = -1;
    }
};

// Waits, for at most about a second, until the door's side of the line holds
// the bytes, unread.
inline bool AwaitUnread(int fd, size_t count)
{
    for (int i = 0; i < 100; ++i) {
        int held = 0;
        if (ioctl(fd, FIONREAD, &held) == 0 && static_cast<size_t>(held) >= count)
            return true;
        usleep(10'000);
    }
    return false;
}

inline void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// Reads until `count` bytes have come, the end of input, or the time is up.
// ended: the end of input, or a failed read, whose errno goes to errorOut
// (EIO when a pty's other side has closed).
inline std::string ReadFor(int fd, size_t count, int timeoutMs, int* errorOut = nullptr,
                           bool* ended = nullptr)
{
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        until - std::chrono::steady_clock::now())
                                        .count());
        pollfd p{fd, POLLIN, 0};
        if (left < 0)
            left = 0;
        if (poll(&p, 1, left) <= 0)
            break;
        char buffer[4096];
        size_t want = count - got.size() < sizeof buffer ? count - got.size() : sizeof buffer;
        ssize_t n = read(fd, buffer, want);
        if (n < 0 && errorOut)
            *errorOut = errno;
        if (n <= 0) {
            if (ended)
                *ended = true;
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

inline std::string AllBytes()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}
