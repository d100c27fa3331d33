// A program run in a child process on a pseudo-terminal of its own, as a
// SysOp or a BBS would start it, so the real console, keyboard and program
// end can be watched from outside: what reached the terminal, what the child
// reported, how it ended.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "platform/install.h"
#include "platform/interfaces.h"
#include "platform/screen.h"
#include "tests/child_process.h"

// Where the child's standard input and output go.
enum class ChildLine { Terminal, Socket };

struct ChildOptions {
    bool ControllingTerminal = true;  // the pty is the child's /dev/tty
    ChildLine Line = ChildLine::Terminal;
    const char* Term = "xterm";  // null: TERM not set at all
};

// In the child: a line of news for the parent.
// The door's platform as the SysOp's own --local run has it: the terminal on
// the standard streams is the SysOp's, not a caller's.
inline void InstallSysOpConsole()
{
    InstallRealPlatform();
    View->SetSysOpConsole(true);
}

inline int ChildReportFd = -1;
inline void ReportToParent(const std::string& text)
{
    ssize_t ignored = write(ChildReportFd, text.data(), text.size());
    (void)ignored;
}

class TerminalChild : public ChildProcess {
public:
    std::string Terminal;  // everything the child wrote to its terminal
    std::string Report;    // everything it reported
    std::string Errors;    // its standard error
    std::string Line;      // what it wrote on a socket line
    int Master = -1;
    int FarLine = -1;      // the other end of a socket line
    termios Initial{};     // the terminal's settings before the child ran

    TerminalChild(const ChildOptions& options, const std::function<void()>& body)
    {
        int slave = -1;
        winsize size{25, 80, 0, 0};
        if (!OpenPseudoTerminal(Master, slave, &size))
            return;
        tcgetattr(slave, &Initial);
        int report[2], errors[2], line[2] = {-1, -1};
        if (pipe(report) != 0 || pipe(errors) != 0)
            return;
        if (options.Line == ChildLine::Socket && socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0)
            return;
        int io = options.Line == ChildLine::Socket ? line[0] : slave;
        ChildSetup setup;
        if (options.ControllingTerminal)
            setup.Terminal = slave;
        setup.Close = {Master, report[0], errors[0]};
        if (line[1] >= 0)
            setup.Close.push_back(line[1]);
        // On a socket line the terminal is only the controlling one, if that.
        if (io != slave)
            setup.Close.push_back(slave);
        setup.Give = {{io, 0}, {io, 1}, {errors[1], 2}};
        Start(setup, [&] {
            ChildReportFd = report[1];
            if (options.Term)
                setenv("TERM", options.Term, 1);
            else
                unsetenv("TERM");
            ResetScreen();  // a program starts with a blank screen
            body();
            _exit(99);
        });
        close(slave);
        close(report[1]);
        close(errors[1]);
        reportFd_ = report[0];
        errorFd_ = errors[0];
        if (line[0] >= 0)
            close(line[0]);
        FarLine = line[1];
    }

    ~TerminalChild()
    {
        Kill();
        for (int fd : {Master, reportFd_, errorFd_, FarLine})
            if (fd >= 0)
                close(fd);
    }

    void Type(const std::string& keys) const { WriteToChild(Master, keys, false); }

    // Collects output until the report holds the text; false on time-out.
    bool AwaitReport(const std::string& text, int timeoutMs = 5000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Report.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            if (Reaped) {
                // A child that reported and ended at once may have left its
                // report in the pipe, unread, when its end was noticed.
                for (int i = 0; i < 20; ++i)
                    Pump(5);
                return Report.find(text) != std::string::npos;
            }
            Pump(10);
        }
        return true;
    }

    // Collects whatever the child sends for the time given.
    void Collect(int ms)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!Reaped && std::chrono::steady_clock::now() < until)
            Pump(10);
    }

    // Waits for the child's end; the exit code, 128 + signal when killed,
    // -1 on time-out (the child is then killed).
    int Finish(int timeoutMs = 5000)
    {
        if (!AwaitEnd(timeoutMs, [this] { Pump(10); })) {
            Kill();
            return -1;
        }
        for (int i = 0; i < 20; ++i)
            Pump(5);  // what is still on its way
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    }

    termios TerminalSettings() const
    {
        termios t{};
        tcgetattr(Master, &t);
        return t;
    }

private:
    void Pump(int timeoutMs)
    {
        pollfd fds[4] = {{Master, POLLIN, 0}, {reportFd_, POLLIN, 0}, {errorFd_, POLLIN, 0},
                         {FarLine, POLLIN, 0}};
        std::string* sinks[4] = {&Terminal, &Report, &Errors, &Line};
        if (poll(fds, FarLine >= 0 ? 4 : 3, timeoutMs) > 0) {
            for (int i = 0; i < 4; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0)
                    sinks[i]->append(buffer, static_cast<size_t>(n));
            }
        }
        Running();  // notes the child's end
    }

    int reportFd_ = -1;
    int errorFd_ = -1;
};
