// Text, colour and time-stamp utilities shared by both programs.
#include "common/textutil.h"

#include "platform/files.h"
#include "platform/interfaces.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace {

// A small linear congruential generator for the editor's random colours.
uint32_t RandomState = 0;

// Hundredths of a second since midnight, at most 8639999, so the sum fits an int; calls within one
// hundredth return the same seed.
uint32_t SeedFromTimeOfDay()
{
    LocalDateTime now = Clk->Now();
    return static_cast<uint32_t>(((now.Hour * 60 + now.Minute) * 60 + now.Second) * 100 +
                                 now.Hundredths);
}

int RandomBelow(int n)
{
    RandomState = RandomState * 134775813u + 1u;
    // The high half of the 64-bit product scales the state to 0..n-1 without a division: with n =
    // 15, a state of 0x80000000 gives 7. n must be positive.
    return static_cast<int>((static_cast<uint64_t>(RandomState) * static_cast<uint64_t>(n)) >> 32);
}

// A colour from 1 to 14, seeded from the clock before each draw. A draw of 0
// is drawn again; while the clock has not moved on, the generator goes on
// from where it stood rather than repeating the same seed, which would spin
// until the next clock tick.
uint8_t RandomColour()
{
    uint32_t seed = SeedFromTimeOfDay();
    RandomState = seed;
    // The bound ends the loop even if zeros keep coming; colour 1 is then the answer.
    for (int tries = 0; tries < 1000; ++tries) {
        int colour = RandomBelow(15);
        if (colour != 0)
            return static_cast<uint8_t>(colour);
        uint32_t next = SeedFromTimeOfDay();
        if (next != seed) {
            seed = next;
            RandomState = seed;
        }
    }
    return 1;
}

bool IsOtherClass(uint8_t ch)
{
    // Narrower than ClassColour's leftovers: 33 to 47 and 126 upwards are left out, so they keep
    // their fixed colours 13 and 1 in WriteRandomColoured.
    return ch <= 32 || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) ||
           (ch >= 123 && ch <= 125);
}

}  // namespace

uint8_t ClassColour(uint8_t ch, uint8_t upper, uint8_t lower, uint8_t digit)
{
    if (ch >= 'A' && ch <= 'Z')
        return upper;
    if (ch >= 'a' && ch <= 'z')
        return lower;
    if (ch >= '0' && ch <= '9')
        return digit;
    if (ch >= 126)
        return 1;
    if (ch >= 33 && ch <= 47)
        return 13;
    // What remains is control characters, the space and the punctuation between the digit and
    // letter ranges.
    return 5;
}

void WriteColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit)
{
    for (char c : text) {
        uint8_t ch = static_cast<uint8_t>(c);
        ConTextColour(ClassColour(ch, upper, lower, digit));
        ConWriteChar(ch);
    }
}

void WriteColouredLn(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit)
{
    // Empty text writes nothing at all, not even the line end.
    if (text.empty())
        return;
    WriteColoured(text, upper, lower, digit);
    ConWriteLn();
}

void WriteRandomColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit)
{
    for (char c : text) {
        uint8_t ch = static_cast<uint8_t>(c);
        ConTextColour(IsOtherClass(ch) ? RandomColour() : ClassColour(ch, upper, lower, digit));
        ConWriteChar(ch);
    }
}

std::string CentreText(const std::string& text, int16_t width)
{
    std::string result = CutText(text, ShortCapacity);
    int16_t spare = static_cast<int16_t>(width - static_cast<int16_t>(result.size()));
    // Only the left side is padded, and an odd space is dropped: 24 characters in width 79 leave
    // 55, so 27 spaces go in front. Text wider than the width gets none.
    int16_t n = static_cast<int16_t>(spare / 2);
    if (n > 0)
        result.insert(0, static_cast<size_t>(n), ' ');
    return CutText(std::move(result), ShortCapacity);
}

int16_t TextToInt(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint16_t value = 0;
    // Stops at the first character that is not a digit, so "12x" gives 12 and "" gives 0.
    // Sixteen-bit wrap-around is kept: "40000" comes back as -25536.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
    if (negative)
        value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

// A negative int16_t must not be passed: it converts silently, and -1 would print as 65535.
std::string IntToText(uint16_t value) { return std::to_string(value); }

bool FileExists(const std::string& name) { return !name.empty() && FileCanOpenReadWrite(name); }

std::string TimeStamp()
{
    // One clock reading serves both hour and minute, so they cannot straddle a change of hour.
    // 0:30 becomes 12:30a, 12:30 becomes 12:30p and 13:45 becomes 1:45p.
    LocalDateTime now = Clk->Now();
    std::string minutes = TwoDigits(now.Minute);
    const char* suffix = now.Hour < 12 ? "a" : "p";
    std::string hour = TwoDigits(now.Hour);
    if (now.Hour == 0)
        hour = "12";
    else if (now.Hour > 12)
        hour = std::to_string(now.Hour - 12);
    return hour + ":" + minutes + suffix;
}

std::string DateStamp()
{
    LocalDateTime now = Clk->Now();
    return TwoDigits(now.Month) + "-" + TwoDigits(now.Day) + "-" + std::to_string(now.Year);
}
