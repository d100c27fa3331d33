/*
 * Turns integers into decimal text and parses them back, with two parsers that differ on bad
 * input. TextNumber rejects the whole text for one stray character or a value out of range and
 * returns 0, which looks the same as a real 0. TextToInt keeps the digits it has read, stops at
 * the first other character and wraps.
 */
#include "platform/numbers.h"

#include <limits>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string NumberText(int32_t n) { return std::to_string(n); }

std::string TwoDigits(int32_t n)
{
    std::string text = std::to_string(n);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

int32_t TextNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return 0;

    // Held in 64 bits and checked after each digit, so the next multiplication cannot overflow
    // however long the text is. "$7FFFFFFF" is the largest hexadecimal value taken; "$80000000"
    // gives 0, not a negative number.
    int64_t value = 0;
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    if (text[i] == '$') {
        ++i;
        if (i == text.size())
            return 0;
        for (; i < text.size(); ++i) {
            int digit = HexValue(text[i]);
            if (digit < 0)
                return 0;
            value = value * 16 + digit;
            if (value > most)
                return 0;
        }
        return static_cast<int32_t>(value);
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return 0;
    // The negative side holds one more than the positive.
    const int64_t limit = negative ? most + 1 : most;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        if (value > limit)
            return 0;
    }
    // Negated while still 64 bits wide, so "-2147483648" comes through.
    return static_cast<int32_t>(negative ? -value : value);
}

// Leading blanks are not skipped, so " 5" gives 0. "70000" wraps to 4464, and "40000" comes out as
// -25536.
int16_t TextToInt(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint16_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
    if (negative)
        value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

std::string IntToText(uint16_t value) { return std::to_string(value); }
