// Numbers as text and back, in thirty-two and in sixteen bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/numbers.h"

namespace {

// Leading blanks are skipped, but a trailing blank or other stray character makes the whole text
// 0, so a result of 0 can mean either zero or unreadable text.
TEST(NumberHelpers, TextNumber)
{
    // Hexadecimal after $ takes no sign and stops at INT32_MAX: $80000000 gives 0 and does not
    // wrap to INT32_MIN.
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

TEST(NumberHelpers, NumberAndTwoDigits)
{
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(-300), "-300");
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first would
    // overflow here.
    EXPECT_EQ(NumberText(INT32_MIN), "-2147483648");
    // Two is a minimum width: 123 keeps its three digits, and the sign of -5 already fills the
    // second place.
    const std::pair<int32_t, std::string> cases[] = {
        {0, "00"}, {7, "07"}, {10, "10"}, {59, "59"}, {123, "123"}, {-5, "-5"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TwoDigits(in), out) << in;
}

TEST(NumberHelpers, NumbersAreUnsignedSixteenBitText)
{
    struct Case {
        uint16_t value;
        const char* text;
        // The same sixteen bits read as signed: from 32768 up, 65536 is taken off, so 65535 comes
        // back as -1.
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

}  // namespace
