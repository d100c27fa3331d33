// Text, colour and time-stamp utilities shared by both programs.
#pragma once

#include <cstdint>
#include <string>

// Replicate and UpperText, which both programs reach through this header.
#include "platform/text.h"

// Colour of a character by its class (capitals, small letters, digits get the
// three arguments; the other classes have fixed colours).
uint8_t ClassColour(uint8_t ch, uint8_t upper, uint8_t lower, uint8_t digit);

// Local screen writers, one character at a time in its class colour.
void WriteColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
void WriteColouredLn(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);
// Editor only: the class "other" gets a random colour from 1 to 14.
void WriteRandomColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit);

std::string CentreText(const std::string& text, int16_t width);
int16_t TextToInt(const std::string& text);
std::string IntToText(uint16_t value);
bool FileExists(const std::string& name);
std::string TimeStamp();
std::string DateStamp();
