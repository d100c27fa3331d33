#include "platform/stdio_link.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/signals.h"

namespace {

bool IsPseudoTerminal(int fd, const struct stat& st)
{
    unsigned int devMajor = major(st.st_rdev);
    // Unix98 pty slaves use majors 136 to 143.
    if (devMajor >= 136 && devMajor <= 143)
        return true;
    char name[PATH_MAX];
    return ttyname_r(fd, name, sizeof name) == 0 && std::string(name).rfind("/dev/pts/", 0) == 0;
}

bool HasModemLines(int fd)
{
    int bits = 0;
    return ioctl(fd, TIOCMGET, &bits) == 0;
}

std::string TerminalName(int fd)
{
    char name[PATH_MAX];
    return ttyname_r(fd, name, sizeof name) == 0 ? std::string(name) : std::string();
}

std::string PeerAddress(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return "socket";
    char text[INET6_ADDRSTRLEN] = "";
    switch (address.ss_family) {
    case AF_INET: {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        return "socket " + std::string(text) + ":" + std::to_string(ntohs(a->sin_port));
    }
    case AF_INET6: {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        return "socket [" + std::string(text) + "]:" + std::to_string(ntohs(a->sin6_port));
    }
    case AF_UNIX: {
        auto* a = reinterpret_cast<sockaddr_un*>(&address);
        size_t pathLength = length > offsetof(sockaddr_un, sun_path)
                                ? length - offsetof(sockaddr_un, sun_path)
                                : 0;
        std::string path(a->sun_path, strnlen(a->sun_path, pathLength));
        return path.empty() || path[0] == '\0' ? "socket unix" : "socket unix " + path;
    }
    default:
        return "socket";
    }
}

bool IsTcpSocket(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           (address.ss_family == AF_INET || address.ss_family == AF_INET6);
}

// A socket with a peer at the other end: a listening socket, or one that was
// never connected, carries no caller.
bool IsConnectedSocket(int fd)
{
    int listening = 0;
    socklen_t length = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening)
        return false;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

bool IsConnectedStreamSocket(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    int type = 0;
    socklen_t length = sizeof type;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM &&
           IsConnectedSocket(fd);
}

// Same line: the same terminal device, or the same pipe or socket.
bool SameLine(int a, int b)
{
    struct stat sa, sb;
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0)
        return false;
    if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode))
        return sa.st_rdev == sb.st_rdev;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

LinkKind KindOfDescriptor(int fd)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return LinkKind::None;
    if (S_ISSOCK(st.st_mode))
        return IsConnectedSocket(fd) ? LinkKind::Socket : LinkKind::None;
    if (S_ISFIFO(st.st_mode))
        return LinkKind::Pipe;
    if (!S_ISCHR(st.st_mode) || !isatty(fd))
        return LinkKind::None;
    if (IsPseudoTerminal(fd, st))
        return LinkKind::Pty;
    return HasModemLines(fd) ? LinkKind::Serial : LinkKind::Tty;
}

StdioLink::StdioLink(int inputFd, int outputFd) : in_(inputFd), out_(outputFd) {}

StdioLink::~StdioLink()
{
    if (noWaitOut_ >= 0)
        close(noWaitOut_);
}

[[gnu::hot]] int StdioLink::InputFd() const
{
    return Served() && !lost_ && !closed_ ? in_ : -1;
}

[[gnu::hot]] int StdioLink::OutputHangupFd() const
{
    return Served() && !lost_ && !closed_ && !sameLine_ ? out_ : -1;
}

bool StdioLink::UseHandedOverLine(int descriptor)
{
    // Descriptors 0 to 2 are standard input and output already.
    if (Served() || closed_ || descriptor < 3 || !IsConnectedStreamSocket(descriptor))
        return false;
    in_ = descriptor;
    out_ = descriptor;
    return true;
}

bool StdioLink::StandardInputIsLine() { return KindOfDescriptor(STDIN_FILENO) != LinkKind::None; }

std::string StdioLink::DescribeDescriptor(int fd)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return "nothing (not open)";
    if (S_ISSOCK(st.st_mode)) {
        int listening = 0;
        socklen_t length = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening)
            return "a listening socket: no caller, no line";
        if (!IsConnectedSocket(fd))
            return "a socket with no peer: no line";
        const std::string peer = PeerAddress(fd);  // "socket ADDRESS", "socket unix PATH"
        if (IsTcpSocket(fd))
            return "a TCP socket (telnet), peer " + peer.substr(peer.find(' ') + 1);
        return "a Unix socket" + peer.substr(std::string("socket unix").size());
    }
    switch (KindOfDescriptor(fd)) {
    case LinkKind::Serial: return "a serial line, " + TerminalName(fd);
    case LinkKind::Pty: return "a pseudo-terminal, " + TerminalName(fd);
    case LinkKind::Tty: return "a terminal, " + TerminalName(fd);
    case LinkKind::Pipe: return "a pipe";
    case LinkKind::Socket:
    case LinkKind::None: break;
    }
    if (S_ISREG(st.st_mode))
        return "a regular file: no line";
    return "a device that is no terminal (/dev/null?): no line";
}

uint16_t StdioLink::Initialise(int)
{
    if (closed_)
        return 0;
    LinkKind kind = KindOfDescriptor(in_);
    if (kind == LinkKind::None || KindOfDescriptor(out_) == LinkKind::None) {
        kind_ = LinkKind::None;
        return 0;
    }
    kind_ = kind;
    sameLine_ = SameLine(in_, out_);
    // A BBS pumping a telnet connection into a pipe or a pseudo-terminal has
    // done the telnet itself; a TCP socket here is the caller's client.
    telnet_ = kind == LinkKind::Socket && IsTcpSocket(in_);
    // A socket takes a write that does not wait as it is (MSG_DONTWAIT); a
    // terminal or a pipe only through a descriptor of its own, opened anew
    // so that the BBS's descriptor keeps its blocking mode. Where /proc is
    // not there every write is made as a write that may block.
    outSocket_ = KindOfDescriptor(out_) == LinkKind::Socket;
    if (!outSocket_ && noWaitOut_ < 0)
        noWaitOut_ = open(("/proc/self/fd/" + std::to_string(out_)).c_str(),
                          O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (OnServed)
        OnServed();
    bool terminal = kind == LinkKind::Serial || kind == LinkKind::Pty || kind == LinkKind::Tty;
    if (terminal && !savedValid_ && tcgetattr(in_, &saved_) == 0) {
        savedValid_ = true;
        termios raw = saved_;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(in_, TCSANOW, &raw);
    }
    return FossilSignature;
}

void StdioLink::Deinitialise(int)
{
    WriteOut();
    RestoreLine();
}

void StdioLink::RestoreLine()
{
    if (!savedValid_)
        return;
    savedValid_ = false;
    tcsetattr(in_, TCSANOW, &saved_);
}

[[gnu::hot]] void StdioLink::Transmit(int, uint8_t ch)
{
    if (!Served() || lost_ || closed_)
        return;
    Queue(ch);
    // A data byte 255 alone would start a telnet command.
    if (telnet_ && ch == TelnetIac)
        Queue(ch);
}

[[gnu::hot]] void StdioLink::Queue(uint8_t ch)
{
    if (writing_) {
        // From the watch, while the buffer is being written.
        held_ += static_cast<char>(ch);
        return;
    }
    transmit_[pending_++] = ch;
    if (pending_ == TransmitBufferSize)
        WriteOut();
}

namespace {

int64_t MonotonicSecond()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec;
}

} // namespace

// A write under way: the ticks that interrupt it, once it has had to start
// them, run only as long as it does, however it ends.
class StdioLink::Writing {
public:
    explicit Writing(StdioLink& link) : link_(link) { link_.writing_ = true; }
    ~Writing()
    {
        link_.StopTicks();
        link_.writing_ = false;
    }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

private:
    StdioLink& link_;
};

void StdioLink::StartTicks()
{
    if (ticking_)
        return;
    StartLineTicks();
    ticking_ = true;
}

void StdioLink::StopTicks()
{
    if (!ticking_)
        return;
    StopLineTicks();
    ticking_ = false;
}

[[gnu::hot]] void StdioLink::WriteOut()
{
    // Called again from the watch of a held-up write: that write goes on.
    if (writing_ || pending_ == 0)
        return;
    const bool wasLost = lost_;
    heldUp_ = false;
    {
        Writing writing(*this);
        tickSecond_ = MonotonicSecond();
        progressed_ = false;
        for (;;) {
            WriteBuffer();
            if (held_.empty() || lost_ || closed_)
                break;
            pending_ = std::min(held_.size(), TransmitBufferSize);
            std::memcpy(transmit_, held_.data(), pending_);
            held_.erase(0, pending_);
        }
        held_.clear();
    }
    // The caller went while the write was held up: the session hears of it
    // now, not at the end of a screen that goes nowhere. A write that fails at
    // once only marks the line lost: the session goes on to its next key
    // wait, which ends it as a lost carrier, or to its own end.
    if (lost_ && !wasLost && heldUp_ && watch_ && !ExitStarted())
        watch_();
}

[[gnu::hot]] ssize_t StdioLink::WriteWithoutWaiting(const uint8_t* data, size_t size)
{
    if (outSocket_)
        return send(out_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (noWaitOut_ >= 0)
        return write(noWaitOut_, data, size);
    errno = EAGAIN;
    return -1;
}

[[gnu::hot]] void StdioLink::WriteBuffer()
{
    size_t done = 0;
    // Mostly the line has room for all of it: tried first without waiting,
    // so that a write that goes out at once costs one call and no ticks.
    if (outSocket_ || noWaitOut_ >= 0) {
        ssize_t n = WriteWithoutWaiting(transmit_, pending_);
        ++writeCalls_;
        if (n > 0) {
            done = static_cast<size_t>(n);
            progressed_ = true;
        } else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))) {
            lost_ = true;
            writeFailed_ = true;
        }
    }
    // What is left waits for room: from here a tick each second lets the
    // write return and the time be looked at.
    if (done < pending_ && !lost_ && !closed_)
        StartTicks();
    while (done < pending_ && !lost_ && !closed_) {
        ssize_t n = write(out_, transmit_ + done, pending_ - done);
        ++writeCalls_;
        if (n > 0) {
            done += static_cast<size_t>(n);
            progressed_ = true;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The BBS may have made the line non-blocking.
            AwaitRoom();
        } else if (!(n < 0 && errno == EINTR)) {
            // The caller has gone (EPIPE, ECONNRESET, EIO): the rest of the
            // output goes nowhere.
            lost_ = true;
            writeFailed_ = true;
            break;
        }
        // Short: the line is full, and a tick or a signal cut the write off.
        if (done < pending_) {
            heldUp_ = true;
            if (!KeepWaiting())
                break;
        }
    }
    pending_ = 0;
}

void StdioLink::AwaitRoom()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec left = TimeToNextSecond(now.tv_nsec);
    pollfd p[2] = {{out_, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
    ppoll(p, p[1].fd >= 0 ? 2 : 1, &left, nullptr);
    if (p[1].fd >= 0 && p[1].revents)
        DrainSignalWake();
}

bool StdioLink::KeepWaiting()
{
    if (TerminationRequested()) {
        // A stuck line must not hold up the ending.
        if (ExitStarted())
            return false;
        StopTicks();
        EndIfTerminationRequested();
        StartTicks();
    }
    if (HangupSignalled()) {
        lost_ = true;
        return false;
    }
    int64_t second = MonotonicSecond();
    if (second == tickSecond_)
        return true;
    tickSecond_ = second;
    bool moved = progressed_;
    progressed_ = false;
    // Ending: a line that took nothing for a whole second is given up.
    if (ExitStarted())
        return moved;
    if (watch_) {
        StopTicks();
        watch_();
        if (view_)
            view_->Refresh();
        StartTicks();
    }
    return !lost_ && !closed_;
}

[[gnu::hot]] void StdioLink::Fill(int timeoutMs)
{
    if (!Served() || lost_ || closed_)
        return;
    pollfd fds[2] = {{in_, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    bool watchSignals = timeoutMs != 0 && fds[1].fd >= 0;
    int ready = poll(fds, watchSignals ? 2 : 1, timeoutMs);
    if (watchSignals && (ready < 0 || fds[1].revents))
        DrainSignalWake();
    if (ready < 0 || fds[1].revents)
        EndIfTerminationRequested();
    if (ready > 0)
        TakeInput(fds[0].revents);
}

[[gnu::hot]] void StdioLink::TakeInput(short revents)
{
    if (!Served() || lost_ || closed_)
        return;
    if (revents & POLLIN) {
        char buffer[512];
        ssize_t n = read(in_, buffer, sizeof buffer);
        if (n > 0) {
            if (readPos_ == received_.size()) {
                received_.clear();
                readPos_ = 0;
            }
            if (telnet_)
                telnetIn_.Decode(buffer, static_cast<size_t>(n), received_);
            else
                received_.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            lost_ = true;  // end of input, or the far end of a pty closed (EIO)
        }
    } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        lost_ = true;
    }
}

[[gnu::hot]] uint8_t StdioLink::Receive(int)
{
    WriteOut();
    bool refreshed = false;
    while (!InputBuffered()) {
        if (!Served() || lost_ || closed_ || HangupSignalled())
            return 0;
        if (!refreshed && view_) {
            view_->Refresh();
            refreshed = true;
        }
        Fill(-1);
    }
    return static_cast<uint8_t>(received_[readPos_++]);
}

[[gnu::hot]] bool StdioLink::CarrierPresent()
{
    if (!Served() || lost_ || closed_ || HangupSignalled())
        return false;
    if (!sameLine_) {
        // A pipe whose reader has gone shows it on the writing end.
        pollfd p{out_, 0, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            lost_ = true;
            return false;
        }
    }
    if (kind_ == LinkKind::Serial) {
        int bits = 0;
        if (ioctl(in_, TIOCMGET, &bits) == 0)
            return (bits & TIOCM_CAR) != 0;
    }
    return true;
}

[[gnu::hot]] uint16_t StdioLink::Status(int)
{
    WriteOut();
    if (!InputBuffered())
        Fill(0);
    uint16_t status = 0;
    if (InputBuffered())
        status |= FossilDataWaiting;
    if (CarrierPresent())
        status |= FossilCarrier;
    return status;
}

void StdioLink::HangUp()
{
    RestoreLine();
    // Our second descriptor on the line would keep it open.
    if (noWaitOut_ >= 0) {
        close(noWaitOut_);
        noWaitOut_ = -1;
    }
    std::vector<int> fds{in_, out_};
    for (int fd : extraFds_)
        if (fd != in_ && fd != out_ && (SameLine(fd, in_) || SameLine(fd, out_)))
            fds.push_back(fd);
    // The descriptors stay taken (by /dev/null) so that no file opened later
    // becomes "standard output" and reaches the caller.
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd : fds) {
        if (null >= 0)
            dup2(null, fd);
        else
            close(fd);
    }
    if (null >= 0)
        close(null);
    closed_ = true;
}

void StdioLink::SetDtr(int, bool raise)
{
    if (!Served() || closed_)
        return;
    if (!raise)
        WriteOut();
    switch (kind_) {
    case LinkKind::Serial: {
        int bits = TIOCM_DTR;
        ioctl(in_, raise ? TIOCMBIS : TIOCMBIC, &bits);
        break;
    }
    case LinkKind::Socket:
        if (!raise) {
            shutdown(in_, SHUT_RDWR);
            if (!SameLine(in_, out_))
                shutdown(out_, SHUT_RDWR);
            lost_ = true;
        }
        break;
    case LinkKind::Pty:
        // Nothing more goes to the caller, but the line stays open until the
        // program ends: a BBS that finds its end of a pseudo-terminal closed
        // may send the caller its idle bytes until the door has gone.
        if (!raise) {
            RestoreLine();
            closed_ = true;
        }
        break;
    case LinkKind::Tty:
    case LinkKind::Pipe:
        if (!raise)
            HangUp();
        break;
    case LinkKind::None:
        break;
    }
}

void StdioLink::FlushOutput(int)
{
    WriteOut();
    bool terminal = kind_ == LinkKind::Serial || kind_ == LinkKind::Pty || kind_ == LinkKind::Tty;
    // From the watch of a held-up write the line is not draining anyway.
    if (!terminal || lost_ || closed_ || writing_)
        return;
    Writing writing(*this);
    // A drain waits for the line whatever it holds.
    StartTicks();
    tickSecond_ = MonotonicSecond();
    progressed_ = false;
    while (tcdrain(out_) != 0 && errno == EINTR && KeepWaiting()) {
    }
}

void StdioLink::PurgeInput(int)
{
    received_.clear();
    readPos_ = 0;
    if (!Served() || lost_ || closed_)
        return;
    if (kind_ == LinkKind::Serial || kind_ == LinkKind::Pty || kind_ == LinkKind::Tty) {
        tcflush(in_, TCIFLUSH);
        return;
    }
    // Bounded, so that a far end that never stops sending cannot hold us here.
    for (int i = 0; i < 128 && !lost_; ++i) {
        Fill(0);
        if (!InputBuffered())
            break;
        received_.clear();
        readPos_ = 0;
    }
}

std::string StdioLink::Identification(int)
{
    switch (kind_) {
    case LinkKind::Serial: return "serial " + TerminalName(in_);
    case LinkKind::Pty: return "pty " + TerminalName(in_);
    case LinkKind::Tty: return "tty " + TerminalName(in_);
    case LinkKind::Socket: return PeerAddress(in_);
    case LinkKind::Pipe: return "pipe";
    case LinkKind::None: break;
    }
    return "";
}
