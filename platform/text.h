// Text helpers every layer shares. Texts are code page 437 bytes, so only a
// to z have capitals; a short text holds at most 255 characters, as many as
// its length byte counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t ShortCapacity = 255;

// a to z made capitals; every other byte, those above 127 included, unchanged.
constexpr uint8_t AsciiUpper(uint8_t ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - ('a' - 'A')) : ch;
}
constexpr char AsciiUpper(char c) { return static_cast<char>(AsciiUpper(static_cast<uint8_t>(c))); }

// The whole text through AsciiUpper; not cut.
std::string UpperText(std::string text);
// The text cut at capacity characters.
std::string CutText(std::string text, size_t capacity);
// The text appended count times, cut at ShortCapacity after each step; empty
// for a count of 0 or less.
std::string Replicate(const std::string& text, int count);

bool CharInSet(uint8_t ch, const std::string& set);
// Results cut at ShortCapacity.
std::string PadRight(const std::string& text, int width);
std::string UpperCase(std::string text);
std::string LowerCase(std::string text);
std::string ProperCase(std::string text);
std::string CentreText(const std::string& text, int16_t width);
