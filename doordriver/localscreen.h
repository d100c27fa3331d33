// Plain operations on the local screen.
#pragma once

#include <cstdint>
#include <string>

// Straight into video memory at (column, row); no clipping, runs on into the
// next row. Column or row 0 writes nothing.
void PutText(uint8_t column, uint8_t row, const std::string& text, uint8_t attribute);
// Moves the local cursor, kept on the screen, by count in the direction U, D,
// L or R (either case); any other letter sets StatusCode 11.
void MoveCursorBy(uint8_t count, char direction);
