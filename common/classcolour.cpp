// Class colours and the local screen's class-coloured writers.
#include "common/classcolour.h"

#include "platform/interfaces.h"
#include "platform/screen.h"

namespace {

// A small linear congruential generator for the editor's random colours.
uint32_t RandomState = 0;

uint32_t SeedFromTimeOfDay()
{
    LocalDateTime now = Clk->Now();
    return static_cast<uint32_t>(((now.Hour * 60 + now.Minute) * 60 + now.Second) * 100 +
                                 now.Hundredths);
}

int RandomBelow(int n)
{
    RandomState = RandomState * 134775813u + 1u;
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
