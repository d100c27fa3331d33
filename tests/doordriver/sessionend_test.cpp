/*
 * Drives the ways a session ends, plus the last-minute warning and the time text, and checks what
 * reaches the caller, the local screen and the journal. The fixture installs fakes and runs init;
 * Open then starts a session and wipes the recordings, so that the expectations hold only what the
 * tested procedure did. Ending the program is a ProgramExit exception, which Ends turns into an
 * exit code. Tests with several scenarios call SetUp again to start from fresh fakes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "doordriver/init.h"
#include "doordriver/link.h"
#include "doordriver/localscreen.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/sessionend.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

const std::string Esc = "\x1b";
// Bright red on black, which is attribute 12 on the local screen. The sequence carries the whole
// colour, so it can be compared as one string.
const std::string Red = Esc + "[1;31;40m";

class SessionEnd : public ::testing::Test {
protected:
    FakePlatform* fakes = nullptr;
    void SetUp() override
    {
        fakes = &InstallFakes();
        InitDoorDriver();
    }
    // A baud of 0 makes the session local. Recordings are cleared last because opening the session
    // may itself talk to the link.
    void Open(int32_t baud, uint8_t mode = 1)
    {
        OpenSession(2, baud, "John Smith", "John Smith", 3600, mode, 25);
        fakes->Journal.Events.clear();
        fakes->Link.Calls.clear();
        fakes->Link.Sent.clear();
    }
    // Runs a procedure that must end the program; returns the exit code.
    template <typename F>
    int Ends(F procedure)
    {
        // Only ProgramExit is caught, so another exception still fails the test. A procedure that
        // returns is reported as a failure and gives -1, which matches none of the expected codes.
        try {
            procedure();
        } catch (const ProgramExit& e) {
            EXPECT_FALSE(e.RunTimeError);
            return e.Code;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
};

TEST_F(SessionEnd, RemoteEndFlushesWaitsAndReleasesInOrder)
{
    Open(38400);
    DoorHooks.OnSessionEnd = [&] { fakes->Journal.Add("session end hook"); };
    ConSetAttr(0x9E);
    EXPECT_EQ(Ends(EndSession), 0);
    // The order is the point: the link is flushed and given 500 to drain before it is released,
    // and the hook runs after that but before the exit. Port 2 in OpenSession appears as port 1 at
    // the link.
    const std::vector<std::string> expected = {"link 08 port 1", "wait 500", "link 05 port 1",
                                               "session end hook", "exit 0"};
    EXPECT_EQ(fakes->Journal.Events, expected);
    EXPECT_EQ(RowText(25), std::string(80, ' '));
    EXPECT_EQ(AttrAt(1, 25), 7);
    EXPECT_EQ(AttrAt(80, 25), 7);
    // 0x9E is blink (0x80), blue background (0x10) and yellow (0x0E). Only the background
    // survives, joined with grey: 0x10 + 7 = 0x17.
    EXPECT_EQ(ConAttr(), 0x17);  // grey on the same blue, no blink
}

TEST_F(SessionEnd, NoLinkCallsLocallyOrOnceTheCarrierIsGone)
{
    Open(0);
    EXPECT_EQ(Ends(EndSession), 0);
    EXPECT_TRUE(fakes->Link.Calls.empty());

    SetUp();
    Open(2400);
    // The baud still says remote, so this flag alone has to keep the ending away from the link.
    DoorSession.Online = false;
    EXPECT_EQ(Ends(EndSession), 0);
    EXPECT_TRUE(fakes->Link.Calls.empty());
    EXPECT_EQ(fakes->Journal.Events, std::vector<std::string>{"exit 0"});
}

TEST_F(SessionEnd, ExitCodeAndNoBar)
{
    Open(0);
    DoorSession.StatusBarLine = 0;
    // With the bar switched off, row 25 belongs to the door's text and must not be wiped at the
    // end.
    PutText(1, 25, "still here", 0x1B);
    DoorSession.ExitCode = 3;
    EXPECT_EQ(Ends(EndSession), 3);
    EXPECT_EQ(RowText(25, 1, 10), "still here");
}

TEST_F(SessionEnd, CarrierLostTellsOnlyTheSysOp)
{
    Open(2400);
    ConSetAttr(0x1E);
    // The message starts with a line break and ends with one, so from row 3 it lands on row 4 and
    // leaves the cursor on row 5.
    ConGotoXY(1, 3);
    EXPECT_EQ(Ends(CarrierLost), 0);
    EXPECT_TRUE(fakes->Link.Calls.empty());
    EXPECT_FALSE(DoorSession.Online);
    EXPECT_EQ(RowText(4, 1, 16), "* Lost Carrier! ");
    // Light red (0x0C) is laid over the blue background already in use, giving 0x1C.
    EXPECT_EQ(AttrAt(1, 4), 0x1C);
    EXPECT_EQ(Screen.CursorY, 5);
}

TEST_F(SessionEnd, InactivityTimeoutTellsBothSides)
{
    Open(2400);
    EXPECT_EQ(Ends(InactivityTimeout), 0);
    EXPECT_EQ(fakes->Link.Sent, Red + "\r\n* Keyboard inactivity timeout!\r\n");
    EXPECT_EQ(RowText(2, 1, 30), "* Keyboard inactivity timeout!");
    EXPECT_EQ(AttrAt(1, 2), 12);
    EXPECT_EQ(fakes->Link.Functions(), (std::vector<int>{0x08, 0x05}));
}

TEST_F(SessionEnd, LastMinuteWarningRestoresTheColourOnBothSides)
{
    Open(2400);
    DoorSetColour(11);
    // Drops the colour code just sent for 11, so the comparison starts with the two bells.
    fakes->Link.Sent.clear();
    LastMinuteWarning();
    // Colour 11 is light cyan, sent as bold (1) with ANSI colour 36. It must follow the warning,
    // or the door's next text would come out red.
    EXPECT_EQ(fakes->Link.Sent, "\a\a" + Red + "\r\n* You have less then 1 minute left online!\r\n" +
                                    Esc + "[1;36;40m");
    EXPECT_EQ(ConAttr(), 11);
    EXPECT_EQ(AttrAt(1, 2), 12);
    EXPECT_EQ(RowText(2, 1, 42), "* You have less then 1 minute left online!");
    EXPECT_TRUE(DoorSession.MinuteWarned);
    // A remote caller gets the bells over the link and the local speaker stays silent; the local
    // session below is the reverse.
    EXPECT_EQ(Screen.Bells, 0);

    SetUp();
    Open(0, 2);
    DoorSetColour(0x1F);
    LastMinuteWarning();
    EXPECT_EQ(Screen.Bells, 2);
    EXPECT_EQ(fakes->View.Beeps, 2);
    EXPECT_EQ(ConAttr(), 0x1F);
    EXPECT_TRUE(fakes->Link.Calls.empty());
}

TEST_F(SessionEnd, TimeLimitExceeded)
{
    const std::pair<int32_t, std::string> cases[] = {
        {-3, "-00:00:03"}, {0, "00:00:00"}, {360000, "100:00:00"},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(text);
        SetUp();
        Open(2400);
        DoorSession.SecondsLeft = seconds;
        EXPECT_EQ(Ends(TimeLimitExceeded), 0);
        // The time is written at the cursor on row 1, and two line breaks then put the message on
        // row 3.
        EXPECT_EQ(fakes->Link.Sent,
                  Red + text + "\r\n\r\n* Daily time limit has been exceeded!\r\n");
        EXPECT_EQ(RowText(1, 1, static_cast<int>(text.size())), text);
        EXPECT_EQ(AttrAt(1, 1), 12);
        EXPECT_EQ(RowText(3, 1, 37), "* Daily time limit has been exceeded!");
    }
}

TEST_F(SessionEnd, TimeLeftText)
{
    // Hours are not wrapped at 24 and a minus sign precedes the whole time. For example, 59999 =
    // 16 * 3600 + 39 * 60 + 59. INT32_MIN has no positive counterpart in 32 bits, yet its size,
    // 2147483648, must still split into 596523 hours, 14 minutes and 8 seconds.
    const std::pair<int32_t, std::string> cases[] = {
        {-75, "-00:01:15"},    {0, "00:00:00"},     {59, "00:00:59"},
        {59999, "16:39:59"},   {360000, "100:00:00"}, {-3600, "-01:00:00"},
        {INT32_MIN, "-596523:14:08"},
    };
    for (const auto& [seconds, text] : cases) {
        DoorSession.SecondsLeft = seconds;
        EXPECT_EQ(TimeLeftText(), text) << seconds;
    }
}

}  // namespace
