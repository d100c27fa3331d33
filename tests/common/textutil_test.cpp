// The shared text routines: class colours on the screen, centring,
// repetition, numbers, the file test and the log stamps.
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

#include "common/textutil.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

// Feeds tables of inputs to the text routines and compares the returned text, or the cells and
// cursor position that the writing routines leave on the screen. The fakes are installed anew for
// each test, and the tests that depend on time set the fake clock's date fields before calling.
// Many rows sit at the edge of a range, such as a text of 255 characters, the value 32768 or noon,
// because that is where the results change.
struct TextUtilTest : ::testing::Test {
    void SetUp() override { InstallFakes(); }
};

TEST_F(TextUtilTest, EachCharacterGetsItsClassColourOnTheScreen)
{
    // The three colours passed in go to capitals, small letters and digits, in that order. The
    // other classes are fixed: codes from '~' up get 1, '!' to '/' get 13, and what remains, such
    // as ':' or a space, gets 5. The rows take the edges of these ranges.
    struct Case {
        uint8_t ch;
        uint8_t colour;
    } cases[] = {
        {'A', 7},   {'Z', 7},    {'a', 15},  {'z', 15},  {'0', 11},  {'9', 11},
        {'~', 1},   {127, 1},    {128, 1},   {196, 1},   {255, 1},   {'!', 13},
        {'"', 13},  {'.', 13},   {'/', 13},  {' ', 5},   {1, 5},     {':', 5},
        {'@', 5},   {'[', 5},    {'`', 5},   {'{', 5},   {'}', 5},
    };
    std::string text;
    for (const auto& c : cases)
        text += static_cast<char>(c.ch);
    // Only the low four bits of the attribute may change: 'A' in colour 7 must give 0x47.
    ConSetAttr(0x40);  // the background stays as it was
    WriteColoured(text, 7, 15, 11);
    int column = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(VideoGet(column, 1).Char, c.ch);
        EXPECT_EQ(VideoGet(column, 1).Attr, 0x40 | c.colour) << "code " << int(c.ch);
        ++column;
    }
    // The 23 characters fit in one row, and code 1 fills a cell like the others, so the cursor
    // must still be in row 1.
    EXPECT_EQ(ConWhereY(), 1);
}

TEST_F(TextUtilTest, ColouredLineEndsOnlyAfterText)
{
    ConSetAttr(0x07);
    // An empty text must leave the cursor and the attribute untouched; the same call with "Ok"
    // moves on to the start of row 2.
    WriteColouredLn("", 7, 15, 11);
    EXPECT_EQ(ConWhereX(), 1);
    EXPECT_EQ(ConWhereY(), 1);
    EXPECT_EQ(ConAttr(), 0x07);
    WriteColouredLn("Ok", 7, 15, 11);
    EXPECT_EQ(RowText(1, 1, 2), "Ok");
    EXPECT_EQ(ConWhereX(), 1);
    EXPECT_EQ(ConWhereY(), 2);
}

TEST_F(TextUtilTest, RandomColoursStayInOneToFourteenForEveryTimeOfDay)
{
    auto& clock = Fakes().Clock;
    // One capital, one small letter, one digit and one punctuation mark come first and keep their
    // set colours. The last three characters are of the remaining class, whose colour is drawn.
    std::string text = "Ab1. :[";
    for (int t = 0; t < 3000; ++t) {
        // 7 and 13 share no factor with 60, so the minutes and the seconds each run through all
        // sixty values.
        clock.Date.Hour = t % 24;
        clock.Date.Minute = (t * 7) % 60;
        clock.Date.Second = (t * 13) % 60;
        clock.Date.Hundredths = t % 100;
        // The columns checked below count from the top left corner, so each round has to start
        // there.
        ResetScreen();
        WriteRandomColoured(text, 7, 15, 11);
        EXPECT_EQ(AttrAt(1, 1), 7);
        EXPECT_EQ(AttrAt(2, 1), 15);
        EXPECT_EQ(AttrAt(3, 1), 11);
        EXPECT_EQ(AttrAt(4, 1), 13);
        uint8_t other = AttrAt(5, 1);
        ASSERT_GE(other, 1);
        ASSERT_LE(other, 14);
        // Within one tick of the clock the draws are the same.
        EXPECT_EQ(AttrAt(6, 1), other);
        EXPECT_EQ(AttrAt(7, 1), other);
    }
}

TEST_F(TextUtilTest, CentreTextWorksInSixteenBits)
{
    // The spaces are half of width minus length, rounded down: 80 - 23 = 57 gives 28. A text as
    // wide as the field or wider gets none, nor does a negative width.
    struct Case {
        size_t length;
        int16_t width;
        size_t spaces;
    } cases[] = {
        {23, 80, 28}, {24, 80, 28}, {79, 80, 0}, {80, 80, 0}, {100, 80, 0},
        {5, -10, 0},  {0, 10, 5},   {1, 32767, 16383},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        // The padded result is cut at 255 characters. In the row with width 32767 the 16383 spaces
        // fill all of it and the text itself drops out.
        std::string expected = (std::string(c.spaces, ' ') + text).substr(0, 255);
        EXPECT_EQ(CentreText(text, c.width), expected) << c.length << " in " << c.width;
    }
}

TEST_F(TextUtilTest, ReplicateIsCutAt255)
{
    std::string abCut;
    // The loop stops at 256 characters, and the cut to 255 leaves a last pair with only its 'a'.
    while (abCut.size() < 255)
        abCut += "ab";
    abCut.resize(255);
    // Counts of zero or less give an empty text. For INT_MAX the repetition has to stop at the
    // limit, as building the full text first would need about two gigabytes.
    struct Case {
        std::string text;
        int count;
        std::string expected;
    } cases[] = {
        {"x", 0, ""},
        {"x", -3, ""},
        {"ab", 2, "abab"},
        {"\xC4", 80, std::string(80, '\xC4')},
        {"ab", 200, abCut},
        {"-", INT_MAX, std::string(255, '-')},
        {"", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replicate(c.text, c.count), c.expected) << c.text << " x " << c.count;
}

TEST_F(TextUtilTest, NumbersAreUnsignedSixteenBitText)
{
    // Writing is unsigned but reading back gives a signed number, so values from 32768 up return
    // as value minus 65536: 65535 becomes -1.
    struct Case {
        uint16_t value;
        const char* text;
        int16_t back;
    } cases[] = {
        {0, "0", 0}, {7, "7", 7}, {32767, "32767", 32767}, {32768, "32768", -32768},
        {65535, "65535", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntToText(c.value), c.text);
        EXPECT_EQ(TextToInt(c.text), c.back) << c.text;
    }
}

TEST_F(TextUtilTest, FileExistsOnlyForFilesThatOpenForWriting)
{
    ScratchDirectory dir;
    dir.Write("RW.TXT", "x");
    dir.Write("RO.TXT", "x");
    // Permission bits bind an ordinary user only; run as root, this file and NONE.TXT would both
    // open for writing.
    chmod(dir.File("RO.TXT").c_str(), 0444);
    dir.Write("NONE.TXT", "x");
    chmod(dir.File("NONE.TXT").c_str(), 0);
    // Writing a file below it creates the directory "sub", which must not count as a file.
    dir.Write("sub/a", "x");
    // "rw.txt" has to find RW.TXT, so letter case in a name does not matter.
    struct Case {
        const char* name;
        bool exists;
    } cases[] = {
        {"RW.TXT", true}, {"rw.txt", true},     {"MISSING.TXT", false}, {"RO.TXT", false},
        {"NONE.TXT", false}, {"sub", false},    {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

TEST_F(TextUtilTest, TimeStampsAreTwelveHour)
{
    // Morning hours have two digits, as in "09:30a", but afternoon hours lose 12 and get no
    // leading zero: 13:07 is "1:07p". Hour 0 shows as 12 with an a, and hour 12 stays 12 with a p.
    struct Case {
        int hour, minute;
        const char* stamp;
    } cases[] = {
        {0, 5, "12:05a"},  {9, 30, "09:30a"}, {11, 59, "11:59a"}, {12, 0, "12:00p"},
        {13, 7, "1:07p"},  {21, 45, "9:45p"}, {23, 59, "11:59p"}, {1, 0, "01:00a"},
    };
    auto& clock = Fakes().Clock;
    for (const auto& c : cases) {
        clock.Date.Hour = c.hour;
        clock.Date.Minute = c.minute;
        // The seconds are dropped and not rounded: 11:59:59 must stay "11:59a".
        clock.Date.Second = 59;
        EXPECT_EQ(TimeStamp(), c.stamp);
    }
}

TEST_F(TextUtilTest, DateStampsAreMonthDayYear)
{
    auto& clock = Fakes().Clock;
    // A month and a day below 10 show the leading zeros; the second date has two digits in both.
    clock.Date = {1995, 3, 7, 21, 45, 0, 0};
    EXPECT_EQ(DateStamp(), "03-07-1995");
    clock.Date = {2031, 12, 25, 0, 0, 0, 0};
    EXPECT_EQ(DateStamp(), "12-25-2031");
}

TEST_F(TextUtilTest, UpperTextChangesOnlyAsciiLetters)
{
    // The braces come right after 'z' in ASCII and catch a range that is one too wide. The two
    // bytes above 127 must pass through unchanged.
    EXPECT_EQ(UpperText("abz AZ {\x81\x84}"), "ABZ AZ {\x81\x84}");
}

}  // namespace
