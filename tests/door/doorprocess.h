// The real drav, run as a BBS runs a native door: in a directory of its own,
// its standard input and output on the caller's line (one end of a socket
// pair, or the slave of a pseudo-terminal), in a new session without a
// controlling terminal of its own, so its local screen is headless. The
// test is the caller at the other end. Every wait is bounded; a door that
// is still running when the test ends is killed.
#pragma once

#include "tests/door/doorchild.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

enum class LineKind { Socket, Pty, Pipe };

class DoorProcess : public DoorChild {
public:
    // binary: the program to run, the built one unless a test runs a copy.
    DoorProcess(const std::string& directory, const std::vector<std::string>& arguments,
                LineKind kind, const std::string& binary = DRAV_BINARY)
        : DoorChild(true), Kind(kind)
    {
        int childEnd = -1;
        int childOut = -1;  // the door's standard output, when not childEnd
        if (kind == LineKind::Socket) {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
                return;
            Fd = pair[0];
            childEnd = pair[1];
        } else if (kind == LineKind::Pipe) {
            // Two pipes: the caller's keys on the door's standard input, the
            // door's output on the other.
            int keys[2], sent[2];
            if (pipe2(keys, O_CLOEXEC) != 0)
                return;
            if (pipe2(sent, O_CLOEXEC) != 0) {
                close(keys[0]);
                close(keys[1]);
                return;
            }
            TypeFd = keys[1];
            Fd = sent[0];
            childEnd = keys[0];
            childOut = sent[1];
        } else if (!OpenPseudoTerminal(Fd, childEnd)) {
            return;
        }
        // Everything the child needs is made before fork.
        DoorArgv argv(arguments);
        int errors = OpenChildOutput(directory + "/stderr.txt");
        ChildSetup setup;
        // A BBS makes the caller's pseudo-terminal the door's controlling
        // terminal; the door must not take it for its local screen.
        if (kind == LineKind::Pty)
            setup.Terminal = childEnd;
        setup.Directory = directory.c_str();
        setup.Give = {{childEnd, 0}, {childOut >= 0 ? childOut : childEnd, 1}, {errors, 2}};
        setup.CloseRest = true;
        Start(setup, [&] { execv(binary.c_str(), argv.Data()); });
        close(childEnd);
        if (childOut >= 0)
            close(childOut);
        if (errors >= 0)
            close(errors);
        SetNonBlocking(Fd);
    }

    // Types as the caller, who answers a prompt once it has arrived: the door
    // drops keys typed ahead of a prompt, but it purges before the prompt
    // reaches the line, so no pause is needed.
    void Type(const std::string& bytes) { WriteAll(bytes, Kind == LineKind::Socket); }

    // The caller hangs up.
    void HangUp() { CloseLine(Kind == LineKind::Socket); }

    // A signal for the door, as the BBS or the line's hang-up sends it.
    void Signal(int number)
    {
        if (Pid > 0 && !Reaped)
            kill(Pid, number);
    }

private:
    LineKind Kind;
};
