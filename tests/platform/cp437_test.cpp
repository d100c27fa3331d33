// The code page 437 glyph table: every byte has its own glyph, and each glyph
// leads back to its byte.
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace {

// Checks the glyph table in both directions: bytes to code points and back, known glyphs by
// sample, code points outside the table, and a string turned into UTF-8.
TEST(Cp437Test, EveryByteHasItsOwnGlyphThatMapsBack)
{
    std::set<char32_t> glyphs;
    for (int b = 0; b < 256; ++b) {
        char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(b));
        glyphs.insert(glyph);
        EXPECT_EQ(UnicodeToCp437(glyph), b) << "byte " << b;
    }
    // Two bytes sharing a glyph would leave fewer than 256 in the set.
    EXPECT_EQ(glyphs.size(), 256u);
}

TEST(Cp437Test, GlyphsOfEachPartOfTheTable)
{
    // One or two from each row, so a shifted row shows.
    struct Case {
        uint8_t Byte;
        char32_t Glyph;
    } cases[] = {
        {0x00, 0x0000}, {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x0D, 0x266A},
        {0x1A, 0x2192}, {0x1F, 0x25BC}, {' ', ' '},     {'A', 'A'},     {'~', '~'},
        {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0x9F, 0x0192}, {0xA9, 0x2310},
        {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550},
        {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xEC, 0x221E},
        {0xF0, 0x2261}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp437ToUnicode(c.Byte), c.Glyph) << "byte " << int(c.Byte);
}

TEST(Cp437Test, CharactersWithoutAGlyphHaveNoByte)
{
    // U+0085 is below 256 yet has no byte: a code point may not be taken for its own byte number.
    for (char32_t cp : {char32_t(0x20AC), char32_t(0x0100), char32_t(0x0085), char32_t(0x1F600)})
        EXPECT_EQ(UnicodeToCp437(cp), -1) << std::hex << uint32_t(cp);
}

TEST(Cp437Test, TextBecomesUtf8WithTheNullByteBlank)
{
    // The null byte is added as a counted string, since a plain literal would end at it. It comes
    // out as a space, though the table maps it to U+0000.
    EXPECT_EQ(Cp437ToUtf8(std::string("A\x01\xC4\xDB", 4) + std::string(1, '\0') + "\xFF"),
              "A\u263A\u2500\u2588 \u00A0");
    EXPECT_EQ(Cp437ToUtf8(""), "");
}

} // namespace
