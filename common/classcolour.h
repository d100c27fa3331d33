// Class colours, and the local screen's writers that put each character in
// the colour of its class; shared by both programs.
#pragma once

#include <cstdint>
#include <string>

// Colour of a character by its class (capitals, small letters, digits get the
// three arguments; the other classes have fixed colours).
uint8_t ClassColour(uint8_t ch, uint8_t upper, uint8_t lower, uint8_t digit);

// Local screen writers, one character at a time in its class colour.
void WriteColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
void WriteColouredLn(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
// Editor only: the class "other" gets a random colour from 1 to 14.
void WriteRandomColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
