/*
 * Ends the program and hands a few settings on to the signal code. Exit and Fail both bring the
 * line and then the terminal back through LeaveCleanly before they flush stdio and exit;
 * RunTimeError goes by way of Fail.
 */
#include "platform/real_host.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/signals.h"
#include "platform/stdio_link.h"
#include "platform/terminal_console.h"

void RealHost::LeaveCleanly()
{
    if (ExitStarted())
        return;
    // Noted before the work below, so that a further call returns at once.
    NoteExitStarted();
    if (link_) {
        // Ended by the BBS: the caller is being cut off, and a line that no
        // longer drains must not keep the program alive.
        if (TerminationRequested())
            link_->DiscardOutput();
        link_->WriteOut();
        link_->RestoreLine();
    }
    if (console_)
        console_->Restore();
}

void RealHost::Exit(int code)
{
    LeaveCleanly();
    std::fflush(nullptr);
    // Only the low eight bits are kept: 256 ends as 0, -1 as 255.
    std::exit(code & 0xFF);
}

void RealHost::RunTimeError(int number) { Fail(number, "Runtime error " + std::to_string(number)); }

void RealHost::Fail(int code, const std::string& message)
{
    LeaveCleanly();
    std::string line = message + "\n";
    std::fflush(nullptr);
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    std::exit(code & 0xFF);
}

void RealHost::SetBreakCheck(bool on) { SetInterruptSignals(on); }

void RealHost::SetTerminationCode(int code) { SetTerminationExitCode(code); }

void RealHost::WriteStandardOutput(const std::string& text) { WriteAllTo(STDOUT_FILENO, text); }
