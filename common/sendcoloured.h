// The class-coloured writers through the door driver (both sides). The
// door's alone, in a library of their own, so that the rest of common/, which
// the editor shares, does not depend on the driver.
#pragma once

#include <cstdint>
#include <string>

void SendColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
void SendColouredLn(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
