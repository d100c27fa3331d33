#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "doordriver/session.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

struct LongNamedHost : FakeHost {
    std::string HostText() override { return "Linux v6.10.0-28-amd64"; }
};

TEST(SessionDefaults, InitRestoresEveryDefaultAndFindsTheEnvironment)
{
    InstallFakes();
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
    EXPECT_EQ(s.EnvironmentText, "Linux v6.1");
    EXPECT_FALSE(s.ShareLoaded);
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
    std::set<char> distinct(allowed.begin(), allowed.end());
    EXPECT_EQ(allowed.size(), 95u);
    EXPECT_EQ(distinct.size(), 95u);
    EXPECT_EQ(*distinct.begin(), ' ');
    EXPECT_EQ(*distinct.rbegin(), '~');
}

TEST(SessionDefaults, MonochromeGivesEveryBarAttribute112)
{
    FakePlatform& fakes = InstallFakes();
    fakes.View.Mono = true;
    InitDoorDriver();
    const DoorSessionRecord& s = DoorSession;
    EXPECT_TRUE(s.MonoDisplay);
    for (uint8_t attr : {s.BarAttr, s.LabelAttr, s.TimeLeftAttr, s.TimeUpAttr, s.IdleAttr,
                         s.IdleWarnAttr, s.UserNameAttr, s.AliasAttr, s.LineAttr,
                         s.MultitaskerAttr, s.GraphicsAttr})
        EXPECT_EQ(attr, 112);
}

TEST(SessionDefaults, EnvironmentTextIsCutAt15)
{
    InstallFakes();
    LongNamedHost host;
    Host = &host;
    InitDoorDriver();
    EXPECT_EQ(DoorSession.EnvironmentText, "Linux v6.10.0-2");
}

TEST(SessionDefaults, HooksStartAsTheDefaultReactions)
{
    InstallFakes();
    DoorHooks = DoorHooksTable{};
    InitDoorDriver();
    EXPECT_EQ(DoorHooks.LocalKeyFilter(0), 0);
    EXPECT_EQ(DoorHooks.RemoteKeyFilter(200), 200);
    EXPECT_EQ(DoorHooks.LineFilter("\x1b[0m line"), "\x1b[0m line");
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
    DoorHooks.OnLastMinute();
    EXPECT_TRUE(DoorSession.MinuteWarned);
}

TEST(TextHelpers, ProperCase)
{
    const std::pair<std::string, std::string> cases[] = {
        {"JOHN o'BRIEN-SMITH", "John O'Brien-Smith"},
        {"mary ann 2nd", "Mary Ann 2nd"},
        {"mcdonald", "Mcdonald"},
        {"", ""},
        {"  lead", "  Lead"},
        {"a.b,c(d)e[f]g{h}i|j~k", "A.B,C(D)E[F]G{H}I|J~k"},
        {"@home:x", "@Home:X"},
        {"\x81" "ber \x84" "rger", "\x81" "ber \x84" "rger"},  // only a to z change
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ProperCase(in), out) << in;
}

TEST(TextHelpers, TextNumber)
{
    const std::pair<std::string, int32_t> cases[] = {
        {"2400", 2400},
        {"   38400", 38400},
        {"2400 N81", 0},
        {"2400 ", 0},
        {"", 0},
        {"   ", 0},
        {"+17", 17},
        {"-5", -5},
        {"+", 0},
        {"-", 0},
        {"--5", 0},
        {"$1F", 31},
        {"$ff", 255},
        {"$", 0},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", 0},
        {"-$10", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", 0},
        {"-2147483648", INT32_MIN},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"12a", 0},
        {"0x10", 0},
        {"007", 7},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TextNumber(in), out) << '"' << in << '"';
}

TEST(TextHelpers, NumberAndTwoDigits)
{
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(-300), "-300");
    EXPECT_EQ(NumberText(INT32_MIN), "-2147483648");
    const std::pair<int32_t, std::string> cases[] = {
        {0, "00"}, {7, "07"}, {10, "10"}, {59, "59"}, {123, "123"}, {-5, "-5"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TwoDigits(in), out) << in;
}

TEST(TextHelpers, PadRepeatAndCaseEdges)
{
    EXPECT_EQ(PadRight("abc", 2), "abc");
    EXPECT_EQ(PadRight("abc", 3), "abc");
    EXPECT_EQ(PadRight("ab", 5), "ab   ");
    EXPECT_EQ(PadRight("ab", -4), "ab");
    EXPECT_EQ(PadRight("x", 300).size(), 255u);

    EXPECT_EQ(RepeatText(-1, "ab"), "");
    EXPECT_EQ(RepeatText(0, "ab"), "");
    EXPECT_EQ(RepeatText(3, "ab"), "ababab");
    EXPECT_EQ(RepeatText(INT_MAX, "abc").size(), 255u);

    EXPECT_EQ(UpperCase("azAZ09\x87{"), "AZAZ09\x87{");
    EXPECT_EQ(LowerCase("azAZ09\x80@["), "azaz09\x80@[");
    EXPECT_EQ(CutText("abcdef", 3), "abc");
    EXPECT_EQ(CutText("ab", 3), "ab");

    EXPECT_TRUE(CharInSet('b', "abc"));
    EXPECT_FALSE(CharInSet('d', "abc"));
    EXPECT_FALSE(CharInSet(0, "abc"));
    EXPECT_TRUE(CharInSet(0xE9, std::string("\xE9")));
}

TEST(TextHelpers, ClockSecondsFollowsTheMonotonicClock)
{
    FakePlatform& fakes = InstallFakes();
    const int32_t start = ClockSeconds();
    fakes.Clock.Advance(2999);
    EXPECT_EQ(ClockSeconds() - start, 2);
}

}  // namespace
