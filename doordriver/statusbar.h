// The local status bar, the session guard and two local-screen helpers.
#pragma once

#include <cstdint>
#include <string>

void DrawStatusBar();
// Every output and input operation runs this first and does nothing more
// when StatusCode is not 0 afterwards.
void CheckSession();
// Straight into video memory at (column, row); no clipping, runs on into the
// next row. Column or row 0 writes nothing.
void PutText(uint8_t column, uint8_t row, const std::string& text, uint8_t attribute);
void MoveCursorBy(uint8_t count, char direction);
