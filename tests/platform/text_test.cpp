// The text helpers: cutting, repeating, padding, case and centring.
#include <gtest/gtest.h>

#include <climits>

#include "platform/text.h"

namespace {

TEST(TextHelpers, CentreTextWorksInSixteenBits)
{
    // The left margin is half the spare width, rounded down: length 23 in width 80 leaves 57, so
    // 28 spaces. Text as wide as the width or wider, or a negative width, gets none.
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
        // Width 32767 asks for 16383 spaces, so the cut at 255 leaves spaces alone and drops the
        // text itself.
        std::string expected = (std::string(c.spaces, ' ') + text).substr(0, 255);
        EXPECT_EQ(CentreText(text, c.width), expected) << c.length << " in " << c.width;
    }
}

TEST(TextHelpers, ReplicateIsCutAt255)
{
    // 255 is odd, so the loop stops at 256 and the resize splits the last pair, leaving a final
    // "a".
    std::string abCut;
    while (abCut.size() < 255)
        abCut += "ab";
    abCut.resize(255);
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

TEST(TextHelpers, UpperTextChangesOnlyAsciiLetters)
{
    EXPECT_EQ(UpperText("abz AZ {\x81\x84}"), "ABZ AZ {\x81\x84}");
}

TEST(TextHelpers, ProperCase)
{
    // A capital follows the start, a space or the listed punctuation; digits, "~" and high bytes
    // start no new word, hence "2nd" and "J~k". The literals are split after \x81 because the "b"
    // would otherwise be read as another hex digit.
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

TEST(TextHelpers, PadRepeatAndCaseEdges)
{
    EXPECT_EQ(PadRight("abc", 2), "abc");
    EXPECT_EQ(PadRight("abc", 3), "abc");
    EXPECT_EQ(PadRight("ab", 5), "ab   ");
    EXPECT_EQ(PadRight("ab", -4), "ab");
    EXPECT_EQ(PadRight("x", 300).size(), 255u);

    // The characters next to the letter ranges, "{", "@" and "[", catch a bound that is off by
    // one.
    EXPECT_EQ(UpperCase("azAZ09\x87{"), "AZAZ09\x87{");
    EXPECT_EQ(LowerCase("azAZ09\x80@["), "azaz09\x80@[");
    EXPECT_EQ(CutText("abcdef", 3), "abc");
    EXPECT_EQ(CutText("ab", 3), "ab");

    EXPECT_TRUE(CharInSet('b', "abc"));
    EXPECT_FALSE(CharInSet('d', "abc"));
    // The zero that ends the literal doesn't count as a member of the set.
    EXPECT_FALSE(CharInSet(0, "abc"));
    EXPECT_TRUE(CharInSet(0xE9, std::string("\xE9")));
}

}  // namespace
