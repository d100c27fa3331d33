/*
 * Checks the state InitDoorDriver leaves behind: the session record, the screen attribute and the
 * hook table. These are globals that outlive a test, so each test installs the fakes and, where it
 * matters, spoils or clears a value before the call, to prove that the call itself set it.
 */
#include <gtest/gtest.h>

#include <set>

#include "doordriver/init.h"
#include "doordriver/session.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

TEST(SessionDefaults, InitRestoresEveryDefault)
{
    InstallFakes();
    // An attribute other than the expected 7, so the later check cannot pass by chance.
    ConSetAttr(0x4E);
    DoorSession.UserName = "left over";
    DoorSession.InactivityLimit = 5;
    DoorSession.StatusCode = 9;
    DoorSession.Initialised = true;

    InitDoorDriver();

    EXPECT_EQ(ConAttr(), 7);
    const DoorSessionRecord& s = DoorSession;
    EXPECT_EQ(s.UserName, "");
    EXPECT_EQ(s.SysOpName, "SysOp");
    EXPECT_EQ(s.InactivityLimit, 180);
    EXPECT_EQ(s.StatusCode, 0);
    EXPECT_FALSE(s.Initialised);
    EXPECT_EQ(s.StatusBarLine, 25);
    EXPECT_EQ(s.Multitasker, 0);
    EXPECT_FALSE(s.MonoDisplay);
    EXPECT_EQ(s.BarAttr, 27);
    EXPECT_EQ(s.LabelAttr, 25);
    EXPECT_EQ(s.TimeUpAttr, 28);
    EXPECT_EQ(s.IdleWarnAttr, 154);
    EXPECT_EQ(s.UserNameAttr, 30);
    EXPECT_EQ(s.AliasAttr, 31);
}

TEST(SessionDefaults, AllowedCharsAreThePrintableSetInItsOrder)
{
    InstallFakes();
    InitDoorDriver();
    const std::string& allowed = DoorSession.AllowedChars;
    EXPECT_EQ(allowed,
              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"
              "~!@#$%^&*()-+\\[]{};:`'\".,/<> =_?|");
    // 95 distinct characters with ' ' (32) the lowest and '~' (126) the highest leave no gaps, as
    // 126 - 32 + 1 = 95.
    std::set<char> distinct(allowed.begin(), allowed.end());
    EXPECT_EQ(allowed.size(), 95u);
    EXPECT_EQ(distinct.size(), 95u);
    EXPECT_EQ(*distinct.begin(), ' ');
    EXPECT_EQ(*distinct.rbegin(), '~');
}

TEST(SessionDefaults, MonochromeGivesEveryBarAttribute112)
{
    FakePlatform& fakes = InstallFakes();
    // Has to be set before InitDoorDriver, which picks the attributes from it.
    fakes.View.Mono = true;
    InitDoorDriver();
    const DoorSessionRecord& s = DoorSession;
    EXPECT_TRUE(s.MonoDisplay);
    for (uint8_t attr : {s.BarAttr, s.LabelAttr, s.TimeLeftAttr, s.TimeUpAttr, s.IdleAttr,
                         s.IdleWarnAttr, s.UserNameAttr, s.AliasAttr, s.LineAttr,
                         s.MultitaskerAttr, s.GraphicsAttr})
        EXPECT_EQ(attr, 112);
}

TEST(SessionDefaults, HooksStartAsTheDefaultReactions)
{
    InstallFakes();
    // Empties the table, so any hook found below was installed by InitDoorDriver.
    DoorHooks = DoorHooksTable{};
    InitDoorDriver();
    EXPECT_EQ(DoorHooks.LocalKeyFilter(0), 0);
    EXPECT_EQ(DoorHooks.RemoteKeyFilter(200), 200);
    EXPECT_EQ(DoorHooks.LineFilter("\x1b[0m line"), "\x1b[0m line");
    // ASSERT rather than EXPECT, so that an empty hook ends the test before it is called.
    ASSERT_TRUE(DoorHooks.OnSessionEnd);
    ASSERT_TRUE(DoorHooks.OnSessionOpen);
    DoorHooks.OnSessionEnd();
    DoorHooks.OnSessionOpen();
    EXPECT_TRUE(Fakes().Journal.Events.empty());

    // The watchdog hooks end the program; the carrier one says so locally.
    try {
        DoorHooks.OnCarrierLost();
        FAIL() << "carrier hook returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.Code, 0);
    }
    EXPECT_EQ(RowText(2, 1, 15), "* Lost Carrier!");
    for (auto& hook : {DoorHooks.OnInactivity, DoorHooks.OnTimeUp})
        EXPECT_THROW(hook(), ProgramExit);
    // Unlike the three hooks above, this one returns to its caller and leaves a flag set.
    DoorHooks.OnLastMinute();
    EXPECT_TRUE(DoorSession.MinuteWarned);
}

}  // namespace
