// The console operations on the cell grid: window, cursor, attributes and the
// control characters that act instead of showing.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

struct ScreenTest : ::testing::Test {
    void SetUp() override { InstallFakes(); }
};

TEST_F(ScreenTest, ControlCharactersMoveTheCursor)
{
    ConWrite("abc");
    EXPECT_EQ(ConWhereX(), 4);
    ConWriteChar(8);
    EXPECT_EQ(ConWhereX(), 3);
    ConWriteChar(13);
    EXPECT_EQ(ConWhereX(), 1);
    ConWriteChar(8);  // nothing in column 1
    EXPECT_EQ(ConWhereX(), 1);
    ConWriteChar(10);
    EXPECT_EQ(ConWhereY(), 2);
    EXPECT_EQ(ConWhereX(), 1);
    ConWriteChar(7);
    EXPECT_EQ(Screen.Bells, 1);
    EXPECT_EQ(Fakes().View.Beeps, 1);
    EXPECT_EQ(RowText(1, 1, 4), "abc ");
}

TEST_F(ScreenTest, WritingInTheLastColumnWrapsAndTheLastRowScrolls)
{
    ConWindow(1, 3, 80, 24);
    ConGotoXY(80, 22);
    ConSetAttr(0x1F);
    ConWriteChar('X');
    // The window scrolled: X moved up from row 24 to 23, cursor at (1, 22).
    EXPECT_EQ(ConWhereX(), 1);
    EXPECT_EQ(ConWhereY(), 22);
    EXPECT_EQ(VideoGet(80, 23).Char, 'X');
    EXPECT_EQ(VideoGet(80, 23).Attr, 0x1F);
    EXPECT_EQ(VideoGet(80, 24).Char, ' ');
    EXPECT_EQ(VideoGet(80, 24).Attr, 0x1F);
    // Rows outside the window are untouched by the scroll.
    VideoPut(1, 25, 'B', 0x70);
    ConWriteLn();
    ConWriteLn();
    EXPECT_EQ(VideoGet(1, 25).Char, 'B');
}

TEST_F(ScreenTest, CursorPositionsAreRelativeToTheWindow)
{
    ConWindow(1, 3, 80, 24);
    EXPECT_EQ(Screen.CursorY, 3);
    ConGotoXY(5, 2);
    EXPECT_EQ(Screen.CursorX, 5);
    EXPECT_EQ(Screen.CursorY, 4);
    ConGotoXY(1, 23);  // outside the window: stays
    EXPECT_EQ(ConWhereY(), 2);
    ConGotoXY(0, 1);
    EXPECT_EQ(ConWhereX(), 5);
    ConGotoXY(2147483647, 2147483647);
    EXPECT_EQ(ConWhereX(), 5);
    EXPECT_EQ(ConWhereY(), 2);
}

TEST_F(ScreenTest, TheThreeWaysOfSettingTheAttribute)
{
    struct Case {
        uint8_t start;
        int op;  // 0 whole byte, 1 foreground, 2 background
        int value;
        uint8_t expected;
    } cases[] = {
        {0x07, 0, 0x9E, 0x9E},
        {0x17, 1, 14, 0x1E},   // background kept
        {0x97, 1, 12, 0x1C},   // blink off when below 16
        {0x17, 1, 135, 0x97},  // 16 or more: blink, low four bits
        {0x17, 1, 26, 0x9A},
        {0x9E, 2, 4, 0xCE},    // foreground and blink kept
        {0x0E, 2, 9, 0x1E},    // only the low three bits of a background
    };
    for (const auto& c : cases) {
        ConSetAttr(c.start);
        if (c.op == 0)
            ConSetAttr(static_cast<uint8_t>(c.value));
        else if (c.op == 1)
            ConTextColour(c.value);
        else
            ConTextBackground(c.value);
        EXPECT_EQ(ConAttr(), c.expected) << int(c.start) << " op " << c.op << " " << c.value;
    }
}

TEST_F(ScreenTest, ClearingActsInsideTheWindowInTheCurrentAttribute)
{
    for (int y = 1; y <= 25; ++y)
        VideoPut(10, y, '#', 7);
    ConWindow(1, 3, 80, 24);
    ConSetAttr(0x10);
    ConClrScr();
    EXPECT_EQ(VideoGet(10, 2).Char, '#');
    EXPECT_EQ(VideoGet(10, 25).Char, '#');
    EXPECT_EQ(VideoGet(10, 3).Char, ' ');
    EXPECT_EQ(VideoGet(10, 3).Attr, 0x10);
    EXPECT_EQ(ConWhereX(), 1);
    EXPECT_EQ(ConWhereY(), 1);

    ConWindow(1, 1, 80, 25);
    ConGotoXY(11, 25);
    ConClrEol();
    EXPECT_EQ(VideoGet(10, 25).Char, '#');
    EXPECT_EQ(VideoGet(80, 25).Attr, 0x10);
}

TEST_F(ScreenTest, InvalidWindowsAreIgnored)
{
    ConWindow(1, 3, 80, 24);
    ConWindow(0, 1, 80, 25);
    ConWindow(1, 10, 80, 5);
    ConWindow(1, 1, 81, 25);
    EXPECT_EQ(Screen.WindowTop, 3);
    EXPECT_EQ(Screen.WindowBottom, 24);
}

}  // namespace
