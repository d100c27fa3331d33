// Output to both sides: the local screen and the caller.
#pragma once

#include <cstdint>
#include <string>

void DoorWrite(const std::string& text);
void DoorWriteLn(const std::string& text, int16_t lineEnds);
void RemoteWriteLn(const std::string& text, int16_t lineEnds);
void DoorClearScreen();
void DoorGotoXY(uint8_t column, uint8_t row);
void DoorSetColour(uint8_t colour);
void DoorTextColour(uint8_t colour);
