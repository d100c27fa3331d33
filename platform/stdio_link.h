// The FOSSIL services over the door's standard input (read) and standard
// output (write): a serial line or a pseudo-terminal, a socket or a pipe,
// whichever the BBS handed over; or over a socket the BBS left open at a
// descriptor of its own. Bytes pass unchanged both ways, except on a TCP
// socket, which is the caller's telnet connection itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include "platform/interfaces.h"
#include "platform/telnet.h"

enum class LinkKind { None, Serial, Pty, Tty, Socket, Pipe };

// What kind of line a descriptor is; None for a closed descriptor, a regular
// file, /dev/null and any other device that is not a terminal.
LinkKind KindOfDescriptor(int fd);

class StdioLink final : public FossilLink {
public:
    StdioLink(int inputFd, int outputFd);
    ~StdioLink() override;
    StdioLink(const StdioLink&) = delete;
    StdioLink& operator=(const StdioLink&) = delete;

    void Transmit(int port, uint8_t ch) override;
    uint8_t Receive(int port) override;
    uint16_t Status(int port) override;
    uint16_t Initialise(int port) override;
    void Deinitialise(int port) override;
    void SetDtr(int port, bool raise) override;
    void FlushOutput(int port) override;
    void PurgeInput(int port) override;
    std::string Identification(int port) override;
    void WhileHeldUp(std::function<void()> watch) override { watch_ = std::move(watch); }
    bool UseHandedOverLine(int descriptor) override;
    bool StandardInputIsLine() override;
    std::string DescribeDescriptor(int fd) override;

    // Another descriptor on the same line (standard error), closed with it
    // when the line is hung up.
    void AlsoHangUp(int fd) { extraFds_.push_back(fd); }
    // Called when Initialise has answered, before the line is touched.
    std::function<void()> OnServed;
    // The screen brought up to date before the link waits for the caller;
    // none when there is no screen to show.
    void SetView(ConsoleView* view) { view_ = view; }

    bool Served() const { return kind_ != LinkKind::None; }
    // The line is a TCP socket, spoken to in telnet.
    bool Telnet() const { return telnet_; }
    // The descriptor to watch for received bytes, -1 when there is none.
    int InputFd() const;
    // The output side when it is another line than the input (two pipes),
    // to be watched for its hang-up; -1 otherwise.
    int OutputHangupFd() const;
    bool InputBuffered() const { return readPos_ < received_.size(); }
    // What a wait of its own saw on InputFd(): what has arrived is read at
    // once, so that the next status call need not look at the line again.
    void TakeInput(short revents);
    // Writes the transmit buffer out; the buffer is empty afterwards. While
    // the line takes nothing, the watch runs at every new second; a hang-up
    // or the line's loss on the way ends it.
    void WriteOut();
    // Drops what is still in the transmit buffer.
    void DiscardOutput()
    {
        pending_ = 0;
        held_.clear();
    }
    // Puts a terminal line's settings back as they were found.
    void RestoreLine();
    // A write to the caller failed (the caller has gone), as opposed to a
    // line we hung up ourselves.
    bool WriteFailed() const { return writeFailed_; }
    // write(2) calls made so far.
    int64_t WriteCalls() const { return writeCalls_; }

    static constexpr size_t TransmitBufferSize = 8192;

private:
    class Writing;

    // Reads what has arrived into the receive buffer, waiting at most
    // timeoutMs (-1 without limit); notes a hang-up or end of input.
    void Fill(int timeoutMs);
    void HangUp();
    // Into the transmit buffer, written out when it is full.
    void Queue(uint8_t ch);
    bool CarrierPresent();
    // Writes the transmit buffer; empty afterwards.
    void WriteBuffer();
    // One write that never waits for room; -1 with EAGAIN where the line
    // offers no such write.
    ssize_t WriteWithoutWaiting(const uint8_t* data, size_t size);
    // The ticks run from the first write that may block to the end of the
    // write out.
    void StartTicks();
    void StopTicks();
    // Waits for room on a line the BBS made non-blocking, at most until the
    // next whole second.
    void AwaitRoom();
    // After a write or a drain came back short: looks at signals and the
    // time, and runs the watch at each new second. False to give up.
    bool KeepWaiting();

    int in_;
    int out_;
    std::vector<int> extraFds_;
    LinkKind kind_ = LinkKind::None;
    bool lost_ = false;
    bool closed_ = false;
    bool sameLine_ = true;     // input and output are one line
    bool telnet_ = false;
    TelnetDecoder telnetIn_;
    bool writing_ = false;     // a write (or drain) is under way
    bool ticking_ = false;     // the line's ticks are running for it
    bool outSocket_ = false;   // the output side is a socket
    // The output side opened once more, non-blocking, for the writes that
    // must not wait (the line's own descriptor keeps the BBS's mode); -1
    // where that cannot be done or is not needed.
    int noWaitOut_ = -1;
    bool heldUp_ = false;      // the write under way has had to wait for room
    bool writeFailed_ = false;
    bool progressed_ = false;  // bytes went out since the last new second
    int64_t tickSecond_ = 0;   // the second the write last looked at
    std::function<void()> watch_;
    ConsoleView* view_ = nullptr;
    std::string held_;         // sent from the watch while a write was held up
    bool savedValid_ = false;
    termios saved_{};
    uint8_t transmit_[TransmitBufferSize];
    size_t pending_ = 0;
    std::string received_;
    size_t readPos_ = 0;
    int64_t writeCalls_ = 0;
};
