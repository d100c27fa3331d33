// The seam between the programs and the machine. Each program's main installs
// the real implementations once (InstallRealPlatform, install.h); a test
// installs doubles.
// Nothing outside platform/ talks to the operating system directly.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

// Local keyboard. Extended keys arrive as 0 followed by the PC scan code.
struct Keyboard {
    virtual ~Keyboard() = default;
    virtual bool KeyPressed() = 0;
    // Blocks until a key comes; the view is brought up to date first.
    virtual uint8_t ReadKey() = 0;
    // False when there is no local keyboard at all (headless).
    virtual bool Present() { return true; }
};

// The FOSSIL services, one method per function number. The port number is
// passed to every call as the driver passes it (ComPort - 1).
constexpr uint16_t FossilSignature = 0x1954;
struct FossilLink {
    virtual ~FossilLink() = default;
    virtual void Transmit(int port, uint8_t ch) = 0;        // 01h
    virtual uint8_t Receive(int port) = 0;                  // 02h, blocks
    // 03h: AH bit 0 (0x0100) data waiting, AL bit 7 (0x0080) carrier detect.
    virtual uint16_t Status(int port) = 0;
    virtual uint16_t Initialise(int port) = 0;              // 04h, 1954h when served
    virtual void Deinitialise(int port) = 0;                // 05h
    virtual void SetDtr(int port, bool raise) = 0;          // 06h
    virtual void FlushOutput(int port) = 0;                 // 08h
    virtual void PurgeInput(int port) = 0;                  // 0Ah
    virtual std::string Identification(int port) = 0;       // 1Bh
    // What to run while a transmit is held up by a line that takes nothing
    // (a caller who stopped reading): once a second, and at once when the
    // line hangs up, so that the session's time and limits go on. It may end
    // the program; what it sends goes out after the bytes held up.
    virtual void WhileHeldUp(std::function<void()> watch) { (void)watch; }
    // Some BBSes leave the caller's socket open in the door at a descriptor
    // they name in the drop file, and connect nothing to standard input and
    // output. When the descriptor is an open stream socket (3 or more), the
    // link serves it from now on in place of standard input and output, and
    // the answer is true. Asked before Initialise.
    virtual bool UseHandedOverLine(int descriptor)
    {
        (void)descriptor;
        return false;
    }
    // Standard input is a line at all: a terminal, a socket or a pipe.
    virtual bool StandardInputIsLine() { return true; }
    // What a descriptor is, in words for the SysOp ("a pseudo-terminal,
    // /dev/pts/3", "a TCP socket, peer 127.0.0.1:4000", "nothing"), and
    // whether the link would take it as a line. Nothing is changed.
    virtual std::string DescribeDescriptor(int fd)
    {
        (void)fd;
        return "";
    }
};
constexpr uint16_t FossilDataWaiting = 0x0100;
constexpr uint16_t FossilCarrier = 0x0080;

struct LocalDateTime {
    int Year = 1980, Month = 1, Day = 1;
    int Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};

// Clocks and waits.
struct Clock {
    virtual ~Clock() = default;
    // Whole seconds of a monotonic clock; only differences are meaningful.
    virtual int32_t MonotonicSeconds() = 0;
    virtual LocalDateTime Now() = 0;
    // Brings the view and the link up to date, then sleeps.
    virtual void Delay(int milliseconds) = 0;
    // Gives idle time back: waits until input comes on the local keyboard or
    // the link, the link hangs up, a signal comes, or the next whole second
    // of MonotonicSeconds begins, whichever is first; at once when a whole
    // second has begun since the previous idle wait. It may return sooner.
    virtual void IdleWait() = 0;
};

// The drawing of the screen grid, and the terminal's bell.
struct ConsoleView {
    virtual ~ConsoleView() = default;
    virtual void Refresh() = 0;
    virtual void Beep() = 0;
    // Fewer than 8 colours on the terminal.
    virtual bool Monochrome() = 0;
    // The SysOp asked for a local session: the terminal on standard input and
    // output is the SysOp's own, not a caller's line. Told before the first
    // refresh; until then, a door takes such a terminal for the caller's.
    virtual void SetSysOpConsole(bool sysop) { (void)sysop; }
    // Where the local screen would be drawn, in words for the SysOp; the
    // terminal is not taken over.
    virtual std::string DescribeLocalScreen() { return ""; }
};

// Program-level services.
struct ProgramHost {
    virtual ~ProgramHost() = default;
    // Leaves the terminal as found (final screen kept readable), flushes the
    // link, exits with the code.
    [[noreturn]] virtual void Exit(int code) = 0;
    // "Runtime error N" on standard error, terminal restored, exit code N.
    [[noreturn]] virtual void RunTimeError(int number) = 0;
    // The terminal restored, the message and a line end on standard error,
    // exit with the code: for a program that cannot run at all here.
    [[noreturn]] virtual void Fail(int code, const std::string& message) = 0;
    // The console's Ctrl-Break check: off means Ctrl-C is an ordinary key.
    virtual void SetBreakCheck(bool on) = 0;
    // The exit code of an ending the program does not choose itself: the
    // SIGTERM of a BBS that ends the door, a hang-up with no keyboard left.
    virtual void SetTerminationCode(int code) { (void)code; }
    // Text on standard output as it is, for a report with no line to go on.
    virtual void WriteStandardOutput(const std::string& text) { (void)text; }
};

extern Keyboard* Kbd;
extern FossilLink* Link;
extern Clock* Clk;
extern ConsoleView* View;
extern ProgramHost* Host;

// Host->Exit, Host->RunTimeError and Host->Fail as calls that the compiler
// knows do not return: g++ does not count on the [[noreturn]] of a virtual
// function, which an override could break.
[[noreturn]] inline void ExitProgram(int code)
{
    Host->Exit(code);
    std::abort();
}
[[noreturn]] inline void EndWithRunTimeError(int number)
{
    Host->RunTimeError(number);
    std::abort();
}
[[noreturn]] inline void FailProgram(int code, const std::string& message)
{
    Host->Fail(code, message);
    std::abort();
}
