// Test doubles for every platform interface, so that a whole program run can
// be driven in a test: scripted keys and link input on a fake clock, a link
// that records every call, a host whose Exit throws back to the test.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/interfaces.h"

// Thrown by FakeHost's Exit, RunTimeError and Fail: the program has ended.
struct ProgramExit {
    int Code = 0;
    bool RunTimeError = false;
};
// Thrown when the program waits for input that the test never scripted.
struct InputExhausted {};

// One line per observable event, in order: "wait 1000", "link 04 port 0",
// "link 06 port 0 0", "exit 0", "runtime error 2", "fail 1". Transmits (01h)
// are left out: the bytes are in FakeLink::Sent and the calls in Calls.
struct FakeJournal {
    std::vector<std::string> Events;
    void Add(std::string event) { Events.push_back(std::move(event)); }
    // The events whose text starts with the prefix.
    std::vector<std::string> Matching(const std::string& prefix) const;
};

struct TimedByte {
    int64_t AtMs;
    uint8_t Byte;
};

struct FakeClock : Clock {
    int64_t Ms = 0;             // milliseconds since the test started
    int32_t BaseSeconds = 1000; // monotonic seconds at Ms 0
    LocalDateTime Date{1995, 3, 7, 21, 45, 0, 0};
    int IdleWaits = 0;
    int32_t MonotonicSeconds() override;
    LocalDateTime Now() override { return Date; }
    void Delay(int milliseconds) override;
    // A slice of 50 ms, or less up to the next scripted input: the real wait
    // may end any time before the next whole second, and the short slice
    // keeps the driver's timings to a fine grain.
    void IdleWait() override;
    // Moves time on by the milliseconds, past any scripted input.
    void Advance(int64_t ms) { Ms += ms; }
};

struct FakeKeyboard : Keyboard {
    std::deque<TimedByte> Keys;
    bool Headless = false;
    bool KeyPressed() override;
    uint8_t ReadKey() override;
    bool Present() override { return !Headless; }
    // Keys available from now on (or from the given time).
    void Type(const std::string& keys, int64_t atMs = -1);
    void TypeExtended(uint8_t scanCode, int64_t atMs = -1);
};

struct FakeLinkCall {
    int Function;
    int Port;
    int Argument;  // the byte sent for 01h, 1/0 for 06h, else -1
};

struct FakeLink : FossilLink {
    std::vector<FakeLinkCall> Calls;
    std::string Sent;                 // every byte of 01h, in order
    std::deque<TimedByte> Incoming;   // what the caller types
    bool Carrier = true;
    int64_t CarrierLostAtMs = -1;     // carrier drops at this time (-1 never)
    uint16_t InitAnswer = FossilSignature;
    std::string Ident = "Fake FOSSIL driver";

    void Transmit(int port, uint8_t ch) override;
    uint8_t Receive(int port) override;
    uint16_t Status(int port) override;
    uint16_t Initialise(int port) override;
    void Deinitialise(int port) override;
    void SetDtr(int port, bool raise) override;
    void FlushOutput(int port) override;
    void PurgeInput(int port) override;
    std::string Identification(int port) override;

    void Send(const std::string& bytes, int64_t atMs = -1);
    // The function numbers called, in order (01h calls left out when asked).
    std::vector<int> Functions(bool withTransmit = false) const;
};

struct FakeView : ConsoleView {
    int Refreshes = 0;
    int Beeps = 0;
    bool Mono = false;
    void Refresh() override;
    void Beep() override { ++Beeps; }
    bool Monochrome() override { return Mono; }
};

struct FakeHost : ProgramHost {
    bool BreakCheck = true;
    std::string ErrorOutput;  // what would have gone to standard error
    [[noreturn]] void Exit(int code) override;
    [[noreturn]] void RunTimeError(int number) override;
    [[noreturn]] void Fail(int code, const std::string& message) override;
    void SetBreakCheck(bool on) override { BreakCheck = on; }
};

struct FakePlatform {
    FakeJournal Journal;
    FakeClock Clock;
    FakeKeyboard Keyboard;
    FakeLink Link;
    FakeView View;
    FakeHost Host;
};

// Fresh doubles installed, screen reset, root directory set to the current
// directory. Returns them for scripting and inspection.
FakePlatform& InstallFakes();
FakePlatform& Fakes();

// A scratch directory that is the current directory while it lives. When
// none can be made the test fails; the destructor removes the one it made
// and nothing else.
struct ScratchDirectory {
    const std::string Path;
    const std::string Previous;
    ScratchDirectory();
    ~ScratchDirectory();
    std::string File(const std::string& name) const { return Path + "/" + name; }
    // Written private (0600), as the programs make their own files.
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
};

// Runs the body and returns the run-time error number it ended with; 0 when
// it returned, -1 when it ended without a run-time error.
template <typename Body>
int RunTimeErrorOf(Body body)
{
    try {
        body();
    } catch (const ProgramExit& e) {
        return e.RunTimeError ? e.Code : -1;
    }
    return 0;
}

// The bytes as two-digit hex numbers, each followed by a space: for failure
// messages about bytes that do not print.
std::string HexBytes(const std::string& bytes);

// The text of screen row (1-based), columns from..to inclusive.
std::string RowText(int row, int from = 1, int to = 80);
uint8_t AttrAt(int column, int row);
