// How the program ends on the host, and what the host is called.
#pragma once

#include <string>

#include "platform/interfaces.h"

class StdioLink;
class TerminalConsole;

class RealHost final : public ProgramHost {
public:
    RealHost(StdioLink* link, TerminalConsole* console) : link_(link), console_(console) {}

    [[noreturn]] void Exit(int code) override;
    [[noreturn]] void RunTimeError(int number) override;
    [[noreturn]] void Fail(int code, const std::string& message) override;
    void SetBreakCheck(bool on) override;
    void SetTerminationCode(int code) override;
    void WriteStandardOutput(const std::string& text) override;

private:
    // The line flushed and its settings restored, the terminal left as
    // found with the final screen written out.
    void LeaveCleanly();

    StdioLink* link_;
    TerminalConsole* console_;
};
