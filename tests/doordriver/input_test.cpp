// The key wait: time accounting, the status bar's idle and time fields, the
// three endings and their order, and where keys are taken from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doordriver/init.h"
#include "doordriver/input.h"
#include "doordriver/link.h"
#include "doordriver/session.h"
#include "doordriver/sessionend.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

// The row given to OpenSession for the status bar, and the one the field checks read. Rows and
// columns count from 1.
constexpr int BarRow = 25;

// Records the fake time of every bell that reaches the local speaker.
struct TimedBellView : FakeView {
    // Milliseconds of the fake clock, in the order the bells rang.
    std::vector<int64_t> BellTimes;
    void Beep() override
    {
        // The base class still does its own part, so the view behaves as the plain fake does apart
        // from the notes taken here.
        FakeView::Beep();
        BellTimes.push_back(Fakes().Clock.Ms);
    }
};

// Starts each test with the driver initialised but no session open; a test opens a local or a
// remote one itself, so it can choose the time left and set its hooks.
struct InputTest : ::testing::Test {
    // Belongs to the fakes. Tests that install them again inside a loop take the new address
    // before they go on.
    FakePlatform* p = nullptr;
    // Not in use until a test points View at it.
    TimedBellView bellView;
    int64_t openedAtMs = 0;  // a remote opening waits a second first

    void SetUp() override
    {
        p = &InstallFakes();
        InitDoorDriver();
    }
    // View is global and would otherwise still point at bellView after the fixture is destroyed.
    void TearDown() override { View = &Fakes().View; }

    void OpenLocal(int32_t seconds = 3600)
    {
        // Speed 0 makes the session local.
        OpenSession(1, 0, "Jane Caller", "Jane Caller", seconds, 1, BarRow);
        openedAtMs = p->Clock.Ms;
    }
    // COM2 at 38400: every link call must name FOSSIL port 1.
    void OpenRemote(int32_t seconds = 3600)
    {
        OpenSession(2, 38400, "Jane Caller", "Jane Caller", seconds, 1, BarRow);
        // Read after the opening, which moves the fake clock, so that PassAt counts from the time
        // the session really began.
        openedAtMs = p->Clock.Ms;
        // Drops what the opening itself sent and called; tests can then compare the whole record
        // with what they caused.
        p->Link.Calls.clear();
        p->Link.Sent.clear();
        p->Journal.Events.clear();
    }
    // One pass of the wait at the given number of seconds after the opening.
    uint8_t PassAt(int seconds)
    {
        // The time is set, not added to, so the 50 ms a pass may wait do not build up from one
        // call to the next.
        p->Clock.Ms = openedAtMs + seconds * 1000LL;
        // Stays off afterwards. A test that wants WaitKey to block after a PassAt must turn it on
        // again.
        DoorSession.WaitForKey = false;
        return WaitKey();
    }
    bool ScreenShows(const std::string& text)
    {
        // Looks at one row at a time, so a text that wraps onto the next row is not found.
        for (int row = 1; row <= ScreenRows; ++row)
            if (RowText(row).find(text) != std::string::npos)
                return true;
        return false;
    }
    void ExpectAllOnPort(int port)
    {
        // Passes when there were no calls at all; it says only that none went to another port.
        for (auto& call : p->Link.Calls)
            EXPECT_EQ(call.Port, port) << "function " << call.Function;
    }
};

TEST_F(InputTest, IdleFieldFollowsTheDefaultTimeline)
{
    OpenLocal();
    struct Case {
        int Seconds;
        const char* Field;
        uint8_t Attr;
    };
    // Idle time is shown only once it passes 15 seconds. The attribute changes at 120, when the
    // last of the 180 seconds' three minutes begins, not at 119.
    const Case cases[] = {
        {0, "0:00", 27},  {15, "0:00", 27},  {16, "0:16", 27},
        {75, "1:15", 27}, {119, "1:59", 27}, {120, "2:00", 154},
        {179, "2:59", 154},
    };
    for (const Case& c : cases) {
        PassAt(c.Seconds);
        EXPECT_EQ(RowText(BarRow, 65, 68), c.Field) << c.Seconds;
        EXPECT_EQ(AttrAt(65, BarRow), c.Attr) << c.Seconds;
    }
}

TEST_F(InputTest, IdleWaitWarnsOnceThenEndsTheSessionAtTheLimit)
{
    OpenLocal();
    View = &bellView;
    // Caught by hand, because EXPECT_THROW would not let the exit code be looked at.
    try {
        WaitKey();
        FAIL() << "the wait came back";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.Code, 0);
    }
    // Two bells as the last minute starts, a third half a second later; the
    // checks come after the pass's 50 ms slice.
    EXPECT_EQ(bellView.BellTimes, (std::vector<int64_t>{120050, 120050, 120550}));
    // The half second before the third bell is a single wait of 500 ms, and finding it once shows
    // that the warning was not repeated during the last minute.
    EXPECT_EQ(p->Journal.Matching("wait 500").size(), 1u);
    // The pass that begins at 180000 ms finds the limit reached, and ends the session after its 50
    // ms slice.
    EXPECT_EQ(p->Clock.Ms, 180050);
    EXPECT_TRUE(ScreenShows("* Keyboard inactivity timeout!"));
}

TEST_F(InputTest, KeyFromEitherSideResetsTheIdleTime)
{
    OpenRemote();
    // Arrival times are on the fake clock. From 50000 to 130000 ms is 80 seconds, below the 120 at
    // which the warning comes; had the first key not reset the count, the second would have come
    // too late.
    p->Keyboard.Type("k", 50000);
    p->Link.Send("r", 130000);
    EXPECT_EQ(WaitKey(), 'k');
    EXPECT_EQ(DoorSession.IdleSeconds, 0);
    EXPECT_EQ(RowText(BarRow, 65, 68), "0:00");
    // 80 idle seconds later the caller's key comes before any warning.
    EXPECT_EQ(WaitKey(), 'r');
    EXPECT_EQ(DoorSession.IdleSeconds, 0);
    // Nothing was sent: no warning, and no echo of the keys either.
    EXPECT_EQ(p->Link.Sent, "");
}

TEST_F(InputTest, NoInactivityLimitMeansNoFieldNoBellsNoEnd)
{
    OpenLocal();
    // Zero switches the limit off. The key comes after ten minutes, far beyond the default limit
    // but within the hour of the session.
    DoorSession.InactivityLimit = 0;
    p->Keyboard.Type("x", 600000);
    EXPECT_EQ(WaitKey(), 'x');
    EXPECT_EQ(Screen.Bells, 0);
    EXPECT_EQ(RowText(BarRow, 65, 68), "    ");
    EXPECT_EQ(AttrAt(65, BarRow), 25);  // still the label colour of the bar
}

TEST_F(InputTest, LimitBelowAMinuteEndsSilently)
{
    OpenLocal();
    // The warning belongs to the last minute before the limit, and with 45 seconds that minute
    // would begin before the wait does. So there is no bell and the colour does not change.
    DoorSession.InactivityLimit = 45;
    PassAt(44);
    EXPECT_EQ(RowText(BarRow, 65, 68), "0:44");
    EXPECT_EQ(AttrAt(65, BarRow), 27);
    // PassAt left it off, and the wait has to run on to the limit by itself.
    DoorSession.WaitForKey = true;
    EXPECT_THROW(WaitKey(), ProgramExit);
    EXPECT_EQ(p->Clock.Ms, 45050);
    EXPECT_EQ(Screen.Bells, 0);
    EXPECT_TRUE(ScreenShows("* Keyboard inactivity timeout!"));
}

TEST_F(InputTest, TimeLeftFieldAndTimeUp)
{
    struct Case {
        int32_t SecondsLeft;
        const char* Field;
        uint8_t Attr;
        bool TimeUp;
    };
    // The field is six columns wide and padded with blanks on the right. The minus sign and the
    // other attribute go with time being up, so 0 is shown as "-0:00"; -75 seconds are "-1:15".
    const Case cases[] = {
        {3600, "60:00 ", 27, false}, {7200, "120:00", 27, false}, {59999, "999:59", 27, false},
        {61, "1:01  ", 27, false},   {1, "0:01  ", 27, false},    {0, "-0:00 ", 28, true},
        {-75, "-1:15 ", 28, true},   {-5, "-0:05 ", 28, true},
    };
    for (const Case& c : cases) {
        p = &InstallFakes();
        InitDoorDriver();
        int timeUps = 0;
        // Counts in place of the default ending, which would throw before the field could be
        // checked.
        DoorHooks.OnTimeUp = [&] { ++timeUps; };
        // The cases of 1 second and below are inside the last minute; an empty hook keeps its
        // warning out of the way.
        DoorHooks.OnLastMinute = [] {};
        OpenLocal(c.SecondsLeft);
        PassAt(0);
        EXPECT_EQ(RowText(BarRow, 74, 79), c.Field) << c.SecondsLeft;
        EXPECT_EQ(AttrAt(74, BarRow), c.Attr) << c.SecondsLeft;
        EXPECT_EQ(timeUps, c.TimeUp ? 1 : 0) << c.SecondsLeft;
    }
}

TEST_F(InputTest, TimeUpEndsTheSessionWithTheTimeLeft)
{
    OpenRemote(3);
    // One second after the opening, so 3 - 1 = 2 seconds are left when the key is returned.
    p->Link.Send("a", openedAtMs + 1000);
    EXPECT_EQ(WaitKey(), 'a');
    EXPECT_EQ(DoorSession.SecondsLeft, 2);
    EXPECT_THROW(WaitKey(), ProgramExit);
    EXPECT_EQ(DoorSession.SecondsLeft, 0);
    // Searched for rather than compared as a whole, since other text may come before it. The
    // caller sees the time left first and the reason after it.
    EXPECT_NE(p->Link.Sent.find("00:00:00\r\n\r\n* Daily time limit has been exceeded!\r\n"),
              std::string::npos);
}

TEST_F(InputTest, LastMinuteWarnsOnceAndAgainAfterMoreTime)
{
    OpenLocal(62);
    int warnings = 0;
    // Counts, and still calls the standard warning so that its text can be looked for on the
    // screen.
    DoorHooks.OnLastMinute = [&] {
        ++warnings;
        LastMinuteWarning();
    };
    PassAt(1);
    EXPECT_EQ(warnings, 0);
    PassAt(2);  // 60 left
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(ScreenShows("* You have less then 1 minute left online!"));
    PassAt(3);
    PassAt(30);
    EXPECT_EQ(warnings, 1);
    // Time added from outside is picked up by the next pass, which clears MinuteWarned once more
    // than 60 seconds are left.
    DoorSession.SecondsLeft += 100;  // 130 left: the warning is re-armed
    PassAt(31);
    EXPECT_FALSE(DoorSession.MinuteWarned);
    // The session had 62 + 100 = 162 seconds in all, so second 101 leaves 61 and second 102 leaves
    // the 60 that warn again.
    PassAt(101);  // 61 left
    EXPECT_EQ(warnings, 1);
    PassAt(102);  // 60 left
    EXPECT_EQ(warnings, 2);
}

TEST_F(InputTest, StoppedClockTakesNoTime)
{
    OpenLocal(100);
    DoorSession.ClockRunning = false;
    // With the clock running, 500 seconds would go beyond both the 100 left and the inactivity
    // limit, and end the session.
    PassAt(500);
    EXPECT_EQ(DoorSession.SecondsLeft, 100);
    EXPECT_EQ(DoorSession.IdleSeconds, 0);
    // Started again, the stopped time is not charged afterwards.
    DoorSession.ClockRunning = true;
    // Passes with the clock stopped still move the point that time is counted from, so only the
    // second from 500 to 501 is charged.
    PassAt(501);
    EXPECT_EQ(DoorSession.SecondsLeft, 99);
    EXPECT_EQ(DoorSession.IdleSeconds, 1);
}

TEST_F(InputTest, WithoutWaitingOnePassReturnsZeroAfterTheWatchdogs)
{
    OpenLocal(3600);
    EXPECT_EQ(PassAt(20), 0);
    // With no key there, the pass gives its time away once, and then still updates both fields of
    // the bar.
    EXPECT_EQ(p->Clock.IdleWaits, 1);
    EXPECT_EQ(RowText(BarRow, 65, 68), "0:20");
    EXPECT_EQ(RowText(BarRow, 74, 79), "59:40 ");
    p->Keyboard.Type("q");
    EXPECT_EQ(PassAt(21), 'q');
    // Still 1: a key that is already there is returned without waiting.
    EXPECT_EQ(p->Clock.IdleWaits, 1);
}

// One look at the line serves a pass's key and its carrier check, unless
// the pass has given its time away since: a caller who hangs up meanwhile
// ends the session in that pass, not a pass (and a second's wait) later.
TEST_F(InputTest, APassLooksAtTheLineOnceUnlessItWaited)
{
    struct Case {
        const char* Name;
        bool KeyWaiting;
        bool DropsInTheWait;
        // The link calls expected, in order: 0x03 asks for the line's status, 0x02 fetches a
        // character.
        std::vector<int> Functions;
        bool CarrierLost;
    };
    const Case cases[] = {
        {"a key waiting", true, false, {0x03, 0x02}, false},
        {"nothing, the line drops during the wait", false, true, {0x03, 0x03}, true},
    };
    for (const Case& c : cases) {
        // The fakes are not installed again here, so the carrier has to be restored by hand at the
        // end of the loop.
        InitDoorDriver();
        OpenRemote();
        bool lost = false;
        // Only notes the loss and returns, so WaitKey comes back with 0 where the default ending
        // would throw.
        DoorHooks.OnCarrierLost = [&] { lost = true; };
        p->Clock.Ms = openedAtMs + 5000;
        if (c.KeyWaiting)
            p->Link.Send("k");
        if (c.DropsInTheWait)
            p->Link.CarrierLostAtMs = p->Clock.Ms + 10;
        DoorSession.WaitForKey = false;
        EXPECT_EQ(WaitKey(), c.KeyWaiting ? 'k' : 0) << c.Name;
        EXPECT_EQ(p->Link.Functions(), c.Functions) << c.Name;
        EXPECT_EQ(lost, c.CarrierLost) << c.Name;
        p->Link.CarrierLostAtMs = -1;
        p->Link.Carrier = true;
    }
}

TEST_F(InputTest, EndingsAreTestedInOrderInOnePass)
{
    OpenRemote(3600);
    std::vector<std::string> order;
    // The hooks return, so the pass goes on to the next test. At 3600 seconds the idle limit, the
    // time left and the carrier all fail together.
    DoorHooks.OnInactivity = [&] { order.push_back("inactivity"); };
    DoorHooks.OnTimeUp = [&] { order.push_back("time up"); };
    DoorHooks.OnCarrierLost = [&] { order.push_back("carrier"); };
    p->Link.Carrier = false;
    PassAt(3600);
    EXPECT_EQ(order, (std::vector<std::string>{"inactivity", "time up", "carrier"}));
}

TEST_F(InputTest, WithTheDefaultEndingsTheFirstOneDecides)
{
    OpenRemote(3600);
    p->Link.Carrier = false;
    // The default ending for inactivity throws, so the two tests after it are never reached and
    // leave no text.
    EXPECT_THROW(PassAt(3600), ProgramExit);
    EXPECT_NE(p->Link.Sent.find("* Keyboard inactivity timeout!"), std::string::npos);
    EXPECT_EQ(p->Link.Sent.find("exceeded"), std::string::npos);
    EXPECT_FALSE(ScreenShows("* Lost Carrier!"));
}

TEST_F(InputTest, LostCarrierEndsQuietlyOnTheLine)
{
    OpenRemote();
    // The pass that starts at 4950 ms waits until 5000 and then looks at the line again, so the
    // loss is found with no further slice.
    p->Link.CarrierLostAtMs = 5000;
    EXPECT_THROW(WaitKey(), ProgramExit);
    EXPECT_EQ(p->Clock.Ms, 5000);  // the pass that reached the drop
    EXPECT_TRUE(ScreenShows("* Lost Carrier!"));
    EXPECT_EQ(p->Link.Sent, "");
    // Nobody to flush to or hand the port back for.
    for (int f : p->Link.Functions())
        EXPECT_EQ(f, 0x03);
    ExpectAllOnPort(1);
}

TEST_F(InputTest, ExtendedKeyArrivesAsItsScanCode)
{
    OpenLocal();
    p->Keyboard.TypeExtended(59);  // F1
    p->Keyboard.Type("z");
    // The extended key is 0 and then 59. A blocking wait takes the 0 for no key and goes on to the
    // scan code.
    EXPECT_EQ(WaitKey(), 59);
    EXPECT_EQ(WaitKey(), 'z');
}

// The caller's terminal sends cursor and function keys as sequences: a key
// wait gets the PC key they stand for, 0 then the scan code, as from the
// local keyboard. Esc stays Esc when nothing follows within the escape
// delay, or when what follows begins no sequence.
TEST_F(InputTest, CallersKeySequencesAreThePcKeys)
{
    struct Case {
        const char* Name;
        std::string First;
        int64_t RestAfterMs;  // when the rest comes, after the first
        std::string Rest;
        std::vector<uint8_t> Keys;
    };
    // A modifier is dropped, so "[1;2B" is plain cursor down, 80. The rest of a sequence still
    // joins its Esc after 20 ms but not after 60, when three separate keys arrive. An unknown
    // sequence disappears up to and including its '~', leaving only the q.
    const Case cases[] = {
        {"cursor keys", "\x1b[A\x1bOD\x1b[1;2B", 0, "", {72, 75, 80}},
        {"function keys", "\x1bOP\x1b[24~\x1b[[E", 0, "", {59, 134, 63}},
        {"rest within the delay", "\x1b", 20, "[C", {77}},
        {"rest after the delay", "\x1b", 60, "[C", {27, '[', 'C'}},
        {"Esc then a letter", "\x1bx", 0, "", {27, 'x'}},
        {"unknown sequence dropped", "\x1b[200~q", 0, "", {'q'}},
    };
    for (const Case& c : cases) {
        p = &InstallFakes();
        InitDoorDriver();
        OpenRemote();
        p->Link.Send(c.First);
        if (!c.Rest.empty())
            p->Link.Send(c.Rest, p->Clock.Ms + c.RestAfterMs);
        std::vector<uint8_t> keys;
        // Calls just as often as keys are expected, since one call more would block until the
        // inactivity limit. The empty line checked below shows that nothing was left unread.
        for (size_t i = 0; i < c.Keys.size(); ++i)
            keys.push_back(WaitKey());
        EXPECT_EQ(keys, c.Keys) << c.Name;
        EXPECT_TRUE(p->Link.Incoming.empty()) << c.Name;
        ExpectAllOnPort(1);
    }
}

// One pass takes one value: the 0 of the caller's extended key, then its
// scan code, which a local key typed in between does not come before.
TEST_F(InputTest, CallersExtendedKeyKeepsItsTwoValuesTogether)
{
    OpenRemote();
    p->Link.Send("\x1b[A");
    EXPECT_EQ(PassAt(0), 0);
    // A local key normally goes before the caller's, but must not split a pair whose 0 has already
    // been handed out.
    p->Keyboard.Type("L");
    EXPECT_EQ(PassAt(0), 72);
    EXPECT_EQ(PassAt(0), 'L');
}

TEST_F(InputTest, FlushInputDropsTheCallersDecodedKeys)
{
    OpenRemote();
    p->Link.Send("\x1b[A");
    EXPECT_EQ(PassAt(0), 0);
    // The scan code 72 has left the line and waits inside the driver, so emptying the line is not
    // enough; if it survived, the next wait would return it before the z.
    FlushInput();
    p->Link.Send("z");
    EXPECT_EQ(WaitKey(), 'z');
}

TEST_F(InputTest, NulFromTheCallerIsIgnored)
{
    OpenRemote();
    // The length is given because a string built from the literal alone would end at the NUL.
    p->Link.Send(std::string("\0A", 2));
    EXPECT_EQ(WaitKey(), 'A');
    EXPECT_TRUE(p->Link.Incoming.empty());
    ExpectAllOnPort(1);
}

TEST_F(InputTest, LocalKeyComesFirstAndFiltersApply)
{
    OpenRemote();
    // Different offsets show which filter a key went through: 'L' + 1 is 'M', 'R' + 2 is 'T'. The
    // local key wins although the caller's was there first.
    DoorHooks.LocalKeyFilter = [](uint8_t k) { return static_cast<uint8_t>(k + 1); };
    DoorHooks.RemoteKeyFilter = [](uint8_t k) { return static_cast<uint8_t>(k + 2); };
    p->Link.Send("R");
    p->Keyboard.Type("L");
    EXPECT_EQ(WaitKey(), 'M');
    EXPECT_EQ(WaitKey(), 'T');
    ExpectAllOnPort(1);
}

TEST_F(InputTest, SwitchedOffSidesAreNotRead)
{
    struct Case {
        const char* Name;
        bool Remote;
        bool LocalInput;
        bool RemoteInput;
        const char* LocalKeys;
        const char* RemoteKeys;
        uint8_t Expected;
        // How many keys stay unread: a side that is switched off keeps its input, it is not thrown
        // away.
        size_t LocalLeft;
        size_t RemoteLeft;
    };
    const Case cases[] = {
        {"local off, caller typed", true, false, true, "L", "R", 'R', 1, 0},
        {"local off, caller silent", true, false, true, "L", "", 0, 1, 0},
        {"remote off", true, true, false, "", "R", 0, 0, 1},
        {"remote off, local typed", true, true, false, "L", "R", 'L', 0, 1},
        {"local off in a local session", false, false, true, "L", "", 0, 1, 0},
    };
    for (const Case& c : cases) {
        p = &InstallFakes();
        InitDoorDriver();
        if (c.Remote)
            OpenRemote();
        else
            OpenLocal();
        DoorSession.LocalInput = c.LocalInput;
        DoorSession.RemoteInput = c.RemoteInput;
        p->Keyboard.Type(c.LocalKeys);
        p->Link.Send(c.RemoteKeys);
        EXPECT_EQ(PassAt(0), c.Expected) << c.Name;
        EXPECT_EQ(p->Keyboard.Keys.size(), c.LocalLeft) << c.Name;
        EXPECT_EQ(p->Link.Incoming.size(), c.RemoteLeft) << c.Name;
        if (c.Expected == 0) {
            // Never blocks waiting for the caller with the watchdogs stopped.
            for (int f : p->Link.Functions())
                EXPECT_NE(f, 0x02) << c.Name;
        }
    }
}

TEST_F(InputTest, FlushInputDropsBothSides)
{
    OpenRemote();
    p->Keyboard.Type("abc");
    p->Keyboard.TypeExtended(72);
    p->Link.Send("xyz");
    FlushInput();
    EXPECT_TRUE(p->Keyboard.Keys.empty());
    EXPECT_TRUE(p->Link.Incoming.empty());
    // A single call that clears the input buffer of the line, not a loop reading characters one by
    // one.
    EXPECT_EQ(p->Link.Functions(), (std::vector<int>{0x0A}));
    ExpectAllOnPort(1);
}

TEST_F(InputTest, LocalSessionMakesNoLinkCall)
{
    OpenLocal();
    p->Keyboard.Type("ab");
    FlushInput();
    p->Keyboard.Type("c", 2000);
    // Getting 'c' and not 'a' shows that the flush emptied the keyboard without a line to flush.
    EXPECT_EQ(WaitKey(), 'c');
    EXPECT_FALSE(RemoteKeyWaiting());
    EXPECT_FALSE(KeyWaiting());
    EXPECT_TRUE(p->Link.Calls.empty());
}

TEST_F(InputTest, NothingHappensBeforeTheSessionOpens)
{
    p->Keyboard.Type("a");
    p->Link.Send("b");
    // Returns at once even though nothing has turned waiting off, and records the reason in the
    // status. Both waiting keys stay where they are.
    EXPECT_EQ(WaitKey(), 0);
    FlushInput();
    EXPECT_FALSE(RemoteKeyWaiting());
    EXPECT_EQ(DoorSession.StatusCode, StatusNotOpen);
    EXPECT_EQ(p->Keyboard.Keys.size(), 1u);
    EXPECT_TRUE(p->Link.Calls.empty());
}

TEST_F(InputTest, KeyWaitingSeesEitherSide)
{
    OpenRemote();
    EXPECT_FALSE(KeyWaiting());
    p->Link.Send("r");
    EXPECT_TRUE(RemoteKeyWaiting());
    // Still true after the check before it, so looking does not take the key.
    EXPECT_TRUE(KeyWaiting());
    p->Link.Incoming.clear();
    p->Keyboard.Type("l");
    // A key at the local keyboard does not count as the caller's.
    EXPECT_FALSE(RemoteKeyWaiting());
    EXPECT_TRUE(KeyWaiting());
}

} // namespace
