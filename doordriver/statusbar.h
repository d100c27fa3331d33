// The local status bar and two local-screen helpers.
#pragma once

#include <cstdint>
#include <string>

void DrawStatusBar();
// Straight into video memory at (column, row); no clipping, runs on into the
// next row. Column or row 0 writes nothing.
void PutText(uint8_t column, uint8_t row, const std::string& text, uint8_t attribute);
void MoveCursorBy(uint8_t count, char direction);
