// The link on a TCP socket, which is the caller's telnet client itself, and
// on a socket the BBS leaves open at a descriptor of its own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/signals.h"
#include "platform/stdio_link.h"
#include "tests/platform/line_pairs.h"

namespace {

using namespace std::string_literals;

constexpr int Port = 0;

// Both ends of a loopback TCP connection of the family; false when the
// machine has no such loopback.
struct TcpPair {
    int Client = -1, Server = -1;
    uint16_t ClientPort = 0;

    explicit TcpPair(int family)
    {
        int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address{};
        socklen_t length;
        if (family == AF_INET) {
            auto* a = reinterpret_cast<sockaddr_in*>(&address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in6*>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            length = sizeof *a;
        }
        auto* any = reinterpret_cast<sockaddr*>(&address);
        if (listener < 0 || bind(listener, any, length) != 0 || listen(listener, 1) != 0 ||
            getsockname(listener, any, &length) != 0) {
            if (listener >= 0)
                close(listener);
            return;
        }
        Client = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (Client >= 0 && connect(Client, any, length) == 0)
            Server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        close(listener);
        sockaddr_storage mine{};
        socklen_t mineLength = sizeof mine;
        getsockname(Client, reinterpret_cast<sockaddr*>(&mine), &mineLength);
        ClientPort = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&mine)->sin_port
                                             : reinterpret_cast<sockaddr_in6*>(&mine)->sin6_port);
    }
    ~TcpPair()
    {
        if (Client >= 0)
            close(Client);
        if (Server >= 0)
            close(Server);
    }
    bool Made() const { return Client >= 0 && Server >= 0; }
};

std::string ReceiveAll(StdioLink& link, size_t count)
{
    std::string got;
    for (int i = 0; i < 200 && got.size() < count; ++i) {
        if (link.Status(Port) & FossilDataWaiting)
            got += static_cast<char>(link.Receive(Port));
        else
            usleep(5'000);
    }
    return got;
}

struct TelnetLine : ::testing::TestWithParam<int> {
    void SetUp() override
    {
        InstallSignalHandlers();
        ClearSignalFlags();
    }
    void TearDown() override { ClearSignalFlags(); }
};

INSTANTIATE_TEST_SUITE_P(Families, TelnetLine, ::testing::Values(AF_INET, AF_INET6),
                         [](const auto& info) { return info.param == AF_INET ? "IPv4" : "IPv6"; });

TEST_P(TelnetLine, A255GoesOutDoubledAndTheClientsCommandsAreTakenOut)
{
    TcpPair tcp(GetParam());
    if (!tcp.Made())
        GTEST_SKIP() << "no loopback of this family here";
    StdioLink link(tcp.Server, tcp.Server);
    ASSERT_EQ(link.Initialise(Port), FossilSignature);
    EXPECT_TRUE(link.Telnet());
    const std::string peer = GetParam() == AF_INET ? "127.0.0.1:" : "[::1]:";
    EXPECT_EQ(link.Identification(Port), "socket " + peer + std::to_string(tcp.ClientPort));

    for (char c : AllBytes())
        link.Transmit(Port, static_cast<uint8_t>(c));
    link.FlushOutput(Port);
    EXPECT_EQ(ReadFor(tcp.Client, 257, 2000), AllBytes() + "\xFF");

    // A client's keep-alive, an option reply and a window size, each cut
    // between two reads, around what the caller types.
    WriteAll(tcp.Client, "qu\xFF"s);
    ASSERT_EQ(ReceiveAll(link, 2), "qu");
    WriteAll(tcp.Client, "\xF1im\xFF\xFD"s);
    ASSERT_EQ(ReceiveAll(link, 2), "im");
    WriteAll(tcp.Client, "\x01\xFF\xFA\x1F\x00\x50\x00"s);
    WriteAll(tcp.Client, "\x19\xFF\xF0" "b\xFF\xFFy\r"s);
    EXPECT_EQ(ReceiveAll(link, 4), "b\xFFy\r");
    // The NUL of CR NUL comes in a read of its own.
    WriteAll(tcp.Client, "\0"s);
    usleep(20'000);
    WriteAll(tcp.Client, "x");
    EXPECT_EQ(ReceiveAll(link, 1), "x");
}

// The BBS leaves the caller's socket at a descriptor it names: only an open
// stream socket past standard error is taken, and then standard input and
// output are left alone.
TEST(HandedOverLine, OnlyAnOpenStreamSocketIsTaken)
{
    InstallSignalHandlers();
    ClearSignalFlags();
    int sv[2], dgram[2], pipeFds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, dgram), 0);
    ASSERT_EQ(pipe(pipeFds), 0);
    TcpPair tcp(AF_INET);
    ASSERT_TRUE(tcp.Made());
    // A listening socket, and a stream socket with no peer, carry no caller.
    int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
    ASSERT_EQ(listen(listening, 1), 0);
    int unconnected = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int file = open("/proc/self/exe", O_RDONLY);
    int closedFd = dup(file);
    close(closedFd);
    const struct {
        const char* What;
        int Descriptor;
        bool Taken;
    } cases[] = {
        {"standard input", 0, false},      {"standard error", 2, false},
        {"a closed descriptor", closedFd, false}, {"a negative one", -1, false},
        {"a pipe", pipeFds[0], false},     {"a regular file", file, false},
        {"a datagram socket", dgram[0], false}, {"a listening socket", listening, false},
        {"a socket with no peer", unconnected, false}, {"a Unix stream socket", sv[0], true},
        {"a TCP socket", tcp.Server, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        LinePair stdio(LineKind::Pipe);
        StdioLink link(stdio.LinkIn, stdio.LinkOut);
        EXPECT_EQ(link.UseHandedOverLine(c.Descriptor), c.Taken);
        if (!c.Taken)
            continue;
        ASSERT_EQ(link.Initialise(Port), FossilSignature);
        EXPECT_EQ(link.Telnet(), c.Descriptor == tcp.Server);
        const int far = c.Descriptor == tcp.Server ? tcp.Client : sv[1];
        link.Transmit(Port, 'A');
        link.FlushOutput(Port);
        EXPECT_EQ(ReadFor(far, 1, 2000), "A");
        WriteAll(far, "z");
        EXPECT_EQ(ReceiveAll(link, 1), "z");
        EXPECT_EQ(ReadFor(stdio.FarRead, 1, 50), "");
        // Taken once, before the line is served.
        EXPECT_FALSE(link.UseHandedOverLine(c.Descriptor));
    }
    for (int fd : {sv[0], sv[1], dgram[0], dgram[1], pipeFds[0], pipeFds[1], file, listening, unconnected})
        close(fd);
}

}  // namespace
