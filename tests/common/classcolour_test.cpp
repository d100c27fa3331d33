// Class colours on the screen.
#include <gtest/gtest.h>

#include "common/classcolour.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

struct ClassColourTest : ::testing::Test {
    void SetUp() override { InstallFakes(); }
};

TEST_F(ClassColourTest, EachCharacterGetsItsClassColourOnTheScreen)
{
    struct Case {
        uint8_t ch;
        uint8_t colour;
    } cases[] = {
        {'A', 7},   {'Z', 7},    {'a', 15},  {'z', 15},  {'0', 11},  {'9', 11},
        {'~', 1},   {127, 1},    {128, 1},   {196, 1},   {255, 1},   {'!', 13},
        {'"', 13},  {'.', 13},   {'/', 13},  {' ', 5},   {1, 5},     {':', 5},
        {'@', 5},   {'[', 5},    {'`', 5},   {'{', 5},   {'}', 5},
    };
    // All 23 cases go out as one text, so each keeps its own column on row 1 and a case's position
    // in the table is its column.
    std::string text;
    for (const auto& c : cases)
        text += static_cast<char>(c.ch);
    ConSetAttr(0x40);  // the background stays as it was
    WriteColoured(text, 7, 15, 11);
    int column = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(VideoGet(column, 1).Char, c.ch);
        EXPECT_EQ(VideoGet(column, 1).Attr, 0x40 | c.colour) << "code " << int(c.ch);
        ++column;
    }
    EXPECT_EQ(ConWhereY(), 1);
}

TEST_F(ClassColourTest, ColouredLineEndsOnlyAfterText)
{
    ConSetAttr(0x07);
    // An empty text must leave the cursor and the attribute untouched; the line end comes only
    // once something has been written.
    WriteColouredLn("", 7, 15, 11);
    EXPECT_EQ(ConWhereX(), 1);
    EXPECT_EQ(ConWhereY(), 1);
    EXPECT_EQ(ConAttr(), 0x07);
    WriteColouredLn("Ok", 7, 15, 11);
    EXPECT_EQ(RowText(1, 1, 2), "Ok");
    EXPECT_EQ(ConWhereX(), 1);
    EXPECT_EQ(ConWhereY(), 2);
}

TEST_F(ClassColourTest, RandomColoursStayInOneToFourteenForEveryTimeOfDay)
{
    auto& clock = Fakes().Clock;
    std::string text = "Ab1. :[";
    for (int t = 0; t < 3000; ++t) {
        // 7 and 13 share no factor with 60, so minute and second each pass through all 60 values
        // in 60 rounds, out of step with each other.
        clock.Date.Hour = t % 24;
        clock.Date.Minute = (t * 7) % 60;
        clock.Date.Second = (t * 13) % 60;
        clock.Date.Hundredths = t % 100;
        // Each round reads columns 1 to 7 of row 1, so the text has to start there again.
        ResetScreen();
        WriteRandomColoured(text, 7, 15, 11);
        EXPECT_EQ(AttrAt(1, 1), 7);
        EXPECT_EQ(AttrAt(2, 1), 15);
        EXPECT_EQ(AttrAt(3, 1), 11);
        EXPECT_EQ(AttrAt(4, 1), 13);
        // The space in column 5 belongs to no class with a fixed colour, nor do ':' and '[' after
        // it, so these three show the drawn colour.
        uint8_t other = AttrAt(5, 1);
        ASSERT_GE(other, 1);
        ASSERT_LE(other, 14);
        // Within one tick of the clock the draws are the same.
        EXPECT_EQ(AttrAt(6, 1), other);
        EXPECT_EQ(AttrAt(7, 1), other);
    }
}

}  // namespace
