// The real drav with the caller on a loopback TCP connection, as a BBS with
// a telnet listener hands it over: either on standard input and output, or
// left open at a descriptor of its own with standard input /dev/null and
// standard output a log file (WWIV's socket mode, Synchronet's "Socket" I/O,
// Maximus NG's door32). The test is the caller's telnet client.
#pragma once

#include "tests/door/doorchild.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

enum class TcpHandOver {
    Stdio,       // the socket is standard input and output
    AtSix,       // the socket at descriptor 6, stdin /dev/null
    NoneAtSix,   // nothing at descriptor 6, stdin /dev/null
};

// Both ends of one loopback TCP connection; -1 when none could be made.
inline bool LoopbackConnection(int& client, int& server)
{
    client = server = -1;
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool ok = listener >= 0 &&
              bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(listener, 1) == 0 &&
              getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (ok) {
        client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ok = client >= 0 &&
             connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (ok)
            server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ok = ok && server >= 0;
    }
    if (listener >= 0)
        close(listener);
    if (!ok) {
        if (client >= 0)
            close(client);
        client = server = -1;
    }
    return ok;
}

class TcpDoor : public DoorChild {
public:
    // bbsKeepsACopy: the test holds the door's end open too, as a BBS
    // that hands the door its socket does; only a shutdown then ends the
    // caller's connection.
    TcpDoor(const std::string& directory, const std::vector<std::string>& arguments,
            TcpHandOver how, bool bbsKeepsACopy = false)
        : DoorChild(false)
    {
        int doorEnd = -1;
        if (!LoopbackConnection(Fd, doorEnd))
            return;
        std::string binary = DRAV_BINARY;
        DoorArgv argv(arguments);
        const std::string out = directory + "/stdout.txt";
        const std::string errors = directory + "/stderr.txt";

        Pid = fork();
        if (Pid == 0) {
            // No controlling terminal: the local screen is headless.
            setsid();
            if (chdir(directory.c_str()) != 0)
                _exit(126);
            // Out of the way of the descriptors set up below: a test run
            // with standard input closed has its sockets at 0 to 2.
            doorEnd = fcntl(doorEnd, F_DUPFD, 100);
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                dup2(err, 2);
            if (how == TcpHandOver::Stdio) {
                dup2(doorEnd, 0);
                dup2(doorEnd, 1);
            } else {
                int null = open("/dev/null", O_RDONLY);
                int log = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(null, 0);
                dup2(log, 1);
                if (how == TcpHandOver::AtSix)
                    dup2(doorEnd, 6);
            }
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != 6 || how != TcpHandOver::AtSix)
                    close(fd);
            execv(binary.c_str(), argv.Data());
            _exit(127);
        }
        if (bbsKeepsACopy)
            BbsCopy = doorEnd;
        else
            close(doorEnd);
        fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    }

    ~TcpDoor()
    {
        if (BbsCopy >= 0)
            close(BbsCopy);
    }

    // Sent as one write, so that a test can cut what it sends where it likes.
    void Send(const std::string& bytes) { WriteAll(bytes, true); }

    void HangUp() { CloseLine(true); }

    int BbsCopy = -1;
};
