// Code page 437 glyphs in Unicode: how the PC's character set looks on a
// terminal, and how typed Unicode characters map back to PC bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The glyph of a code page 437 byte. Byte 0 has no glyph (U+0000): it is drawn
// as a blank, as on the PC screen.
char32_t Cp437ToUnicode(uint8_t ch);
// The byte whose glyph this character is, or -1 when code page 437 has none.
// Characters below 128 are themselves.
int UnicodeToCp437(char32_t cp);

void AppendUtf8(std::string& out, char32_t cp);
// Each byte as its glyph in UTF-8; byte 0 becomes a blank.
std::string Cp437ToUtf8(std::string_view text);
