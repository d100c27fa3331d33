/*
 * Checks how a session opens on the link and what it asks of the driver, then how it watches a
 * write that is held up. The opening tests read three records: the fake link's calls, the journal
 * that orders calls and waits, and the bar row captured at each wait. The held-up tests put in a
 * link that stores the session's callback, move the fake clock on and call it by hand. Fakes have
 * to be installed before the driver is initialised, and a replaced clock or link goes in between
 * the two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "doordriver/init.h"
#include "doordriver/input.h"
#include "doordriver/link.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/sessionend.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "tests/fakes/fakes.h"

namespace {

// Notes what the bar row showed while the session waited, which is when the
// SysOp reads the set-up message.
struct WatchingClock : FakeClock {
    std::vector<std::string> BarAtWait;
    void Delay(int ms) override
    {
        // Captured before the wait is passed on, because the bar overwrites the set-up message
        // once the wait is over.
        BarAtWait.push_back(RowText(25));
        FakeClock::Delay(ms);
    }
};

class LinkOpen : public ::testing::Test {
protected:
    FakePlatform* fakes = nullptr;
    WatchingClock clock;
    void SetUp() override
    {
        fakes = &InstallFakes();
        // Set after the fakes are installed and before the session opens, so the set-up wait goes
        // through the watching clock.
        Clk = &clock;
        InitDoorDriver();
    }
};

// A baud rate of 0 makes the session local. Every output call, the DTR changes and the ending are
// then run to show that none of them reaches the link.
TEST_F(LinkOpen, LocalSessionNeverTouchesTheLink)
{
    OpenSession(2, 0, "John Smith", "John Smith", 600, 1, 25);
    EXPECT_TRUE(DoorSession.Initialised);
    EXPECT_TRUE(DoorSession.Online);
    EXPECT_TRUE(DoorSession.LocalBells);
    EXPECT_TRUE(clock.BarAtWait.empty());
    EXPECT_EQ(RowText(25, 49, 53), "Local");

    SetDtr(false);
    SetDtr(true);
    DoorWrite("Hello\a");
    DoorWriteLn("there", 2);
    DoorSetColour(14);
    DoorGotoXY(1, 1);
    DoorClearScreen();
    GiveUpTimeSlice();
    // Under the fakes the end of the program arrives as an exception, so the test can go on and
    // look at the link afterwards.
    EXPECT_THROW(EndSession(), ProgramExit);

    EXPECT_TRUE(fakes->Link.Calls.empty());
    EXPECT_EQ(fakes->Journal.Matching("link").size(), 0u);
    // The one bell is the \a in "Hello\a", sounded here because there is no caller to hear it.
    EXPECT_EQ(Screen.Bells, 1);
}

TEST_F(LinkOpen, RemoteSessionInitialisesThePortAndShowsTheDriver)
{
    fakes->Link.Ident = "pty /dev/pts/3";
    OpenSession(2, 38400, "John Smith", "John Smith", 600, 1, 25);

    // The order matters: initialise, ask for the identification, then pause a second so the
    // driver's name can be read. Ports count from 0 on the link, so COM2 is port 1.
    const std::vector<std::string> expected = {"link 04 port 1", "link 1B port 1", "wait 1000"};
    EXPECT_EQ(fakes->Journal.Events, expected);
    EXPECT_EQ(DoorSession.StatusCode, StatusOk);
    EXPECT_EQ(DoorSession.FossilIdent, "pty /dev/pts/3");
    EXPECT_FALSE(DoorSession.LocalBells);
    ASSERT_EQ(clock.BarAtWait.size(), 1u);
    EXPECT_EQ(clock.BarAtWait[0], PadRight(" Driver: pty /dev/pts/3", 80));
    // The message is padded to the full width, so the bar's colour reaches the last column.
    EXPECT_EQ(AttrAt(80, 25), DoorSession.BarAttr);

    // Afterwards the bar replaces the message.
    EXPECT_EQ(RowText(25, 2, 11), "John Smith");
    EXPECT_EQ(RowText(25, 49, 53), "38400");
    // Idle time and time left are counted from the end of the opening, so the second spent on the
    // message is not charged to the caller.
    EXPECT_EQ(DoorSession.LastClock, clock.MonotonicSeconds());
    EXPECT_EQ(DoorSession.IdleSeconds, 0);
}

TEST_F(LinkOpen, NoFossilLeavesTheMessageAndStillOpens)
{
    fakes->Link.InitAnswer = 0;
    OpenSession(1, 2400, "John Smith", "John Smith", 600, 0, 25);

    // With no driver answering, the identification is not asked for, and the first message stays
    // up through the wait.
    EXPECT_EQ(fakes->Link.Functions(), std::vector<int>{0x04});
    EXPECT_EQ(DoorSession.StatusCode, StatusNoFossil);
    EXPECT_EQ(DoorSession.FossilIdent, "");
    ASSERT_EQ(clock.BarAtWait.size(), 1u);
    EXPECT_EQ(clock.BarAtWait[0], PadRight(" Initializing Fossil Communications Driver... ", 80));
    EXPECT_TRUE(DoorSession.Initialised);
    EXPECT_TRUE(DoorSession.Online);

    // The next operation clears the code and the link is still used.
    DoorWrite("A");
    EXPECT_EQ(DoorSession.StatusCode, StatusOk);
    EXPECT_EQ(fakes->Link.Sent, "A");
}

TEST_F(LinkOpen, NoBarMeansNoSetUpMessageButTheWaitStays)
{
    // The last argument is the bar's row, and 0 means no bar.
    OpenSession(1, 2400, "John Smith", "John Smith", 600, 0, 0);
    EXPECT_EQ(fakes->Link.Functions(), (std::vector<int>{0x04, 0x1B}));
    ASSERT_EQ(clock.BarAtWait.size(), 1u);
    EXPECT_EQ(clock.BarAtWait[0], std::string(80, ' '));
    EXPECT_EQ(RowText(25), std::string(80, ' '));
}

TEST_F(LinkOpen, IdentificationStopsAtItsEndByteAndIsCut)
{
    // The explicit length keeps the zero byte inside the string: 9 characters, the zero and 7 more
    // make 17. Without it the string would end at the zero and the cut would not be tested.
    fakes->Link.Ident = std::string("X00 v1.50\0garbage", 17);
    OpenSession(1, 2400, "A", "A", 600, 0, 25);
    EXPECT_EQ(DoorSession.FossilIdent, "X00 v1.50");

    InstallFakes().Link.Ident = std::string(120, 'x');
    InitDoorDriver();
    OpenSession(1, 2400, "A", "A", 600, 0, 25);
    EXPECT_EQ(DoorSession.FossilIdent, std::string(80, 'x'));
}

// Ports below one are raised to 1 before the link is used, so the driver is never handed a
// negative port.
TEST_F(LinkOpen, PortBelowOneBecomesComOne)
{
    for (int32_t port : {0, -3}) {
        FakePlatform& f = InstallFakes();
        InitDoorDriver();
        OpenSession(port, 2400, "A", "A", 600, 0, 25);
        EXPECT_EQ(DoorSession.ComPort, 1);
        EXPECT_EQ(FossilPort(), 0);
        ASSERT_FALSE(f.Link.Calls.empty());
        EXPECT_EQ(f.Link.Calls[0].Port, 0);
    }
}

TEST_F(LinkOpen, SecondsLeftAreLimited)
{
    // Only values above 60000 are changed, and they become 59999, not 60000. Negative values pass
    // through as they are.
    const std::pair<int32_t, int32_t> cases[] = {
        {60001, 59999}, {60000, 60000}, {-30, -30}, {0, 0}, {INT32_MAX, 59999},
    };
    for (const auto& [given, kept] : cases) {
        OpenSession(1, 0, "A", "A", given, 0, 25);
        EXPECT_EQ(DoorSession.SecondsLeft, kept) << given;
    }
}

TEST_F(LinkOpen, FromDropFileHandsOnTheFieldsRead)
{
    std::vector<std::string> order;
    // The hook runs before the session counts as open and before the first link call, so it can
    // still change the fields that were read.
    DoorHooks.OnSessionOpen = [&] {
        order.push_back(DoorSession.Initialised ? "open" : "not yet open");
        order.push_back("calls " + std::to_string(fakes->Link.Calls.size()));
    };
    DoorSession.ComPort = 3;
    DoorSession.BaudRate = 14400;
    DoorSession.UserName = "Jane Doe";
    DoorSession.UserAlias = "Jd";
    DoorSession.SecondsLeft = 61000;
    DoorSession.GraphicsMode = 2;
    OpenSessionFromDropFile(25);

    EXPECT_EQ(order, (std::vector<std::string>{"not yet open", "calls 0"}));
    EXPECT_EQ(fakes->Link.Calls[0].Port, 2);
    EXPECT_EQ(DoorSession.UserName, "Jane Doe");
    EXPECT_EQ(DoorSession.UserAlias, "Jd");
    EXPECT_EQ(DoorSession.SecondsLeft, 59999);
    EXPECT_EQ(DoorSession.GraphicsMode, 2);
    // The bar shows the alias, not the user name; the two differ here so that they can be told
    // apart.
    EXPECT_EQ(RowText(25, 2, 5), "Jd  ");
    EXPECT_EQ(RowText(25, 55, 58), "Avt0");
}

TEST_F(LinkOpen, SetDtrInARemoteSession)
{
    OpenSession(4, 9600, "A", "A", 600, 0, 25);
    // Forgets the calls made while opening, leaving just the two DTR changes: argument 0 lowers
    // the line and 1 raises it.
    fakes->Link.Calls.clear();
    SetDtr(false);
    SetDtr(true);
    ASSERT_EQ(fakes->Link.Calls.size(), 2u);
    EXPECT_EQ(fakes->Link.Calls[0].Function, 0x06);
    EXPECT_EQ(fakes->Link.Calls[0].Port, 3);
    EXPECT_EQ(fakes->Link.Calls[0].Argument, 0);
    EXPECT_EQ(fakes->Link.Calls[1].Argument, 1);
}

TEST_F(LinkOpen, GiveUpTimeSliceIsOneIdleWaitWithoutALinkCall)
{
    GiveUpTimeSlice();
    EXPECT_EQ(clock.IdleWaits, 1);
    EXPECT_TRUE(fakes->Link.Calls.empty());
}

// A link that keeps the watch the session gives it for a held-up write.
struct WatchedLink : FakeLink {
    // Empty until a session hands over its callback, which is how the tests tell whether one was
    // given.
    std::function<void()> Watch;
    void WhileHeldUp(std::function<void()> watch) override { Watch = std::move(watch); }
};

// A remote session opened on the watched link, then seconds without a key.
FakePlatform& OpenWatchedSession(WatchedLink& link, uint16_t inactivityLimit, int seconds)
{
    FakePlatform& fakes = InstallFakes();
    // The link must be in place before the session opens, since that is when the callback is
    // handed over.
    Link = &link;
    InitDoorDriver();
    DoorSession.InactivityLimit = inactivityLimit;
    OpenSession(1, 38400, "A", "A", 600, 0, 25);
    // Moves the fake time on after the opening, so the seconds count as both idle time and time
    // used.
    fakes.Clock.Ms += seconds * 1000LL;
    return fakes;
}

// While a caller who does not read holds a write up, the session's watch
// keeps the key wait's limits, timed from the last key, with its messages.
TEST(HeldUpSession, TheWatchEndsItAsTheKeyWaitWould)
{
    struct Case {
        const char* Name;
        int Seconds;  // after the opening, with no key
        uint16_t InactivityLimit;
        bool Carrier;
        const char* Sent;  // the ending's message to the caller, "" for none
        const char* Shown;
        bool Ends;
    };
    // Both limits act when they are reached, not a second later: 180 idle seconds against 180, and
    // 600 used of the 600 given. A limit of 0 turns the inactivity check off, so the 600-second
    // row ends on time left alone.
    const Case cases[] = {
        {"nothing due yet", 30, 180, true, "", "", false},
        {"inactivity limit", 180, 180, true, "\r\n* Keyboard inactivity timeout!", "", true},
        {"time left used up", 600, 0, true, "\r\n* Daily time limit has been exceeded!", "", true},
        {"hung up", 5, 180, false, "", "* Lost Carrier!", true},
    };
    for (const Case& c : cases) {
        WatchedLink link;
        OpenWatchedSession(link, c.InactivityLimit, c.Seconds);
        ASSERT_TRUE(link.Watch) << c.Name;
        link.Carrier = c.Carrier;
        bool ended = false;
        try {
            link.Watch();
        } catch (const ProgramExit& e) {
            ended = true;
            EXPECT_EQ(e.Code, 0) << c.Name;
        }
        EXPECT_EQ(ended, c.Ends) << c.Name;
        // An empty expected text is found in anything, so the lost-carrier row has its own check
        // that nothing was sent.
        EXPECT_NE(link.Sent.find(c.Sent), std::string::npos) << c.Name << ": " << link.Sent;
        if (!c.Carrier) {
            EXPECT_EQ(link.Sent, "") << c.Name;
        }
        bool shown = false;
        // The whole screen is searched, so the test does not depend on where the notice is placed.
        for (int row = 1; row <= 25; ++row)
            shown = shown || RowText(row).find(c.Shown) != std::string::npos;
        EXPECT_TRUE(shown) << c.Name;
        if (!c.Ends) {
            // The bar keeps counting.
            EXPECT_EQ(RowText(25, 65, 68), "0:30") << c.Name;
            EXPECT_EQ(RowText(25, 74, 79), "9:30  ") << c.Name;
        }
    }
    // The last link is gone with its loop pass, so new fakes are installed to keep the global
    // pointer off it.
    InstallFakes();
}

// The warnings belong to the key wait: sent from a held-up write they would
// land inside whatever is being written, and the key wait would sound the
// inactivity bells again. The bar still shows the warning minute.
TEST(HeldUpSession, WarningsWaitForTheNextKeyWait)
{
    struct Case {
        const char* Name;
        int Seconds;  // after the opening, with no key
        uint16_t InactivityLimit;
        const char* KeyWaitSends;
    };
    // Each row stops 50 seconds short of its limit, inside the warning minute: 130 of 180 idle
    // seconds, and 550 of 600 seconds online.
    const Case cases[] = {
        {"inactivity minute", 130, 180, "\a\a\a"},
        {"last minute", 550, 0, "\a\a\r\n* You have less then 1 minute left online!\r\n"},
    };
    for (const Case& c : cases) {
        WatchedLink link;
        OpenWatchedSession(link, c.InactivityLimit, c.Seconds);
        ASSERT_TRUE(link.Watch) << c.Name;
        link.Watch();
        EXPECT_EQ(link.Sent, "") << c.Name;
        // If the callback set this flag, the key wait would take the warning as given and the
        // caller would not get it.
        EXPECT_FALSE(DoorSession.MinuteWarned) << c.Name;
        if (c.InactivityLimit != 0) {
            EXPECT_EQ(RowText(25, 65, 68), "2:10") << c.Name;
            EXPECT_EQ(VideoGet(65, 25).Attr, DoorSession.IdleWarnAttr) << c.Name;
        }
        // One pass of the key wait that follows, with no key.
        DoorSession.WaitForKey = false;
        EXPECT_EQ(WaitKey(), 0) << c.Name;
        EXPECT_EQ(link.Sent, c.KeyWaitSends) << c.Name;
    }
    InstallFakes();
}

// With no caller there is no remote write to hold up, so the callback stays empty.
TEST(HeldUpSession, ALocalSessionGivesTheLinkNoWatch)
{
    InstallFakes();
    WatchedLink link;
    Link = &link;
    InitDoorDriver();
    OpenSession(1, 0, "A", "A", 600, 0, 25);
    EXPECT_FALSE(link.Watch);
    InstallFakes();
}

}  // namespace
