// The class-coloured writers through the driver, on both sides.
#include <gtest/gtest.h>

#include "door/sendcoloured.h"
#include "doordriver/init.h"
#include "doordriver/link.h"
#include "platform/screen.h"
#include "tests/door/wire.h"
#include "tests/fakes/fakes.h"

namespace {

struct SendCase {
    const char* Name;
    // 0 is plain text, 1 ANSI and 2 Avatar; the driver session and the expected wire bytes are
    // both built from it.
    uint8_t Mode;
    bool LineEnd;
    std::string Text;
};

class SendColouredTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendColouredTest, SendsEachCharacterInItsClassColour)
{
    const SendCase& s = GetParam();
    FakePlatform& fx = InstallFakes();
    InitDoorDriver();
    OpenSession(1, 38400, "A", "A", 600, s.Mode, 25);
    // Whatever opening the session sent is dropped, so the comparison below sees the writer's
    // bytes alone.
    fx.Link.Sent.clear();
    // Grey on blue: no class colour has a blue background, so a kept attribute can't pass for one
    // the writer set.
    ConSetAttr(0x17);

    if (s.LineEnd)
        SendColouredLn(s.Text, 7, 15, 11);
    else
        SendColoured(s.Text, 7, 15, 11);

    Wire w(s.Mode);
    w.Coloured(s.Text, s.LineEnd);
    EXPECT_EQ(fx.Link.Sent, w.Bytes);
    // Locally each character has its class colour on black, except in plain
    // text, where the local colour is kept.
    for (size_t i = 0; i < s.Text.size(); ++i) {
        // The cast keeps a high character such as C4h from reaching the class lookup as a negative
        // value.
        uint8_t expected = s.Mode == 0 ? 0x17 : ExpectedClassColour(static_cast<uint8_t>(s.Text[i]));
        EXPECT_EQ(AttrAt(static_cast<int>(i) + 1, 1), expected) << "character " << i;
    }
    // Empty text must not even end the line: "Hi!" leaves the cursor on row 2, "" on row 1.
    EXPECT_EQ(Screen.CursorY, s.LineEnd && !s.Text.empty() ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SendColouredTest,
    ::testing::Values(SendCase{"AnsiClasses", 1, false, "Ab1. :~\xC4"},
                      SendCase{"AnsiLine", 1, true, "Hi!"},
                      SendCase{"AnsiOneCharacterLine", 1, true, "x"},
                      SendCase{"AnsiEmptyLineWritesNothing", 1, true, ""},
                      SendCase{"AvatarEveryColourSent", 2, true, "aa"},
                      SendCase{"PlainTextNoCodes", 0, true, "Ab1."}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return info.param.Name; });

TEST(SendColouredBeforeSession, WritesNothing)
{
    // With no OpenSession, the link must see no call of any kind, and the local row must stay
    // blank.
    FakePlatform& fx = InstallFakes();
    InitDoorDriver();
    SendColouredLn("text", 7, 15, 11);
    EXPECT_TRUE(fx.Link.Calls.empty());
    EXPECT_EQ(RowText(1), std::string(80, ' '));
}

}  // namespace
