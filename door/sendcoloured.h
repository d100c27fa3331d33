// The class-coloured writers through the door driver (both sides). They sit
// with the door, the one program that has a caller to write to.
#pragma once

#include <cstdint>
#include <string>

void SendColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
void SendColouredLn(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
