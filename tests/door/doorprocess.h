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

enum class LineKind { Socket, Pty };

class DoorProcess : public DoorChild {
public:
    DoorProcess(const std::string& directory, const std::vector<std::string>& arguments,
                LineKind kind)
        : DoorChild(true), Kind(kind)
    {
        int childEnd = -1;
        if (kind == LineKind::Socket) {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
                return;
            Fd = pair[0];
            childEnd = pair[1];
        } else if (!OpenPseudoTerminal(Fd, childEnd)) {
            return;
        }
        // Everything the child needs is made before fork.
        std::string binary = DRAV_BINARY;
        DoorArgv argv(arguments);
        int errors = OpenChildOutput(directory + "/stderr.txt");
        ChildSetup setup;
        // A BBS makes the caller's pseudo-terminal the door's controlling
        // terminal; the door must not take it for its local screen.
        if (kind == LineKind::Pty)
            setup.Terminal = childEnd;
        setup.Directory = directory.c_str();
        setup.Give = {{childEnd, 0}, {childEnd, 1}, {errors, 2}};
        setup.CloseRest = true;
        Start(setup, [&] { execv(binary.c_str(), argv.Data()); });
        close(childEnd);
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
