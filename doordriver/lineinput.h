// The caller's line editor.
#pragma once

#include <cstdint>
#include <string>

std::string InputLine(int16_t maxLength, bool upperCase);
void EraseChars(int16_t count);
