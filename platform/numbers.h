// Numbers as text and text as numbers, each in the width its callers count in.
#pragma once

#include <cstdint>
#include <string>

std::string NumberText(int32_t n);
// n in decimal, with a 0 in front when that is one character (7 gives 07).
std::string TwoDigits(int32_t n);
// The number the text holds after leading blanks: decimal with an optional
// sign, or $ and hexadecimal digits; 0 for anything else and for a number
// that does not fit.
int32_t TextNumber(const std::string& text);

// Sixteen bits: the leading digits after an optional sign, wrapping as a
// 16-bit word does.
int16_t TextToInt(const std::string& text);
std::string IntToText(uint16_t value);
