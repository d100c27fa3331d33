// Which line a DOOR32.SYS caller is on: the socket the BBS left at the
// descriptor of line 2, or standard input and output; and whether the call
// is remote at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doordriver/dropfile.h"
#include "doordriver/init.h"
#include "doordriver/link.h"
#include "doordriver/session.h"
#include "tests/fakes/fakes.h"

namespace {

// Notes the descriptors it is offered, and says what standard input is.
struct HandOverLink : FakeLink {
    bool StdinIsLine = true;
    std::vector<int> Offered;
    bool OfferedLate = false;  // after a FOSSIL call
    bool UseHandedOverLine(int descriptor) override
    {
        Offered.push_back(descriptor);
        OfferedLate = OfferedLate || !Calls.empty();
        return true;
    }
    bool StandardInputIsLine() override { return StdinIsLine; }
};

std::string Door32(const std::string& commType, const std::string& handle)
{
    return commType + "\n" + handle + "\n19200\nBoard\n5\nRobert Locksley\nROBIN HOOD\n10\n9\n1\n1\n";
}

TEST(HandOver, TheCommTypeHandleAndStandardInputChooseTheLine)
{
    const struct {
        const char* What;
        std::string CommType, Handle;
        bool StdinIsLine;
        int32_t BaudRate;
        std::vector<int> Offered;
    } cases[] = {
        {"telnet, a socket at 6", "2", "6", true, 19200, {6}},
        {"telnet, stdin nothing", "2", "6", false, 19200, {6}},
        {"telnet, no handle", "2", "-1", true, 19200, {}},
        {"WWIV: local with a handle, stdin nothing", "0", "6", false, 19200, {6}},
        {"local with a handle on a terminal", "0", "6", true, 0, {}},
        {"local, handle 0, stdin nothing", "0", "0", false, 0, {}},
        {"local, handle 2, stdin nothing", "0", "2", false, 0, {}},
        {"serial: the handle is a port's", "1", "6", false, 19200, {}},
    };
    ScratchDirectory dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        InstallFakes();
        HandOverLink link;
        link.StdinIsLine = c.StdinIsLine;
        Link = &link;
        InitDoorDriver();
        dir.Write("door32.sys", Door32(c.CommType, c.Handle));
        ReadDoor32File("DOOR32.SYS");
        EXPECT_EQ(DoorSession.BaudRate, c.BaudRate);
        EXPECT_TRUE(link.Offered.empty()) << "offered while the file was read";
        OpenSessionFromDropFile(25);
        EXPECT_EQ(link.Offered, c.Offered);
        EXPECT_FALSE(link.OfferedLate);
        // A local call touches nothing.
        const std::vector<int> remote = {0x04, 0x1B};
        EXPECT_EQ(link.Functions(), c.BaudRate ? remote : std::vector<int>());
    }
}

}  // namespace
