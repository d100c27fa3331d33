// The local screen: an 80 x 25 grid of code page 437 cells that is also the
// "video memory" of the PC. Every console operation acts on this grid; a view
// (real terminal or none) draws it before waits. Tests read it back directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

struct ScreenCell {
    uint8_t Char = ' ';
    uint8_t Attr = 7;
};

struct ScreenGrid {
    ScreenCell Cells[ScreenRows][ScreenColumns];
    // Absolute cursor position, 1-based.
    int CursorX = 1;
    int CursorY = 1;
    // Text window, absolute and inclusive, 1-based.
    int WindowLeft = 1;
    int WindowTop = 1;
    int WindowRight = ScreenColumns;
    int WindowBottom = ScreenRows;
    // Current attribute for characters written from now on.
    uint8_t Attr = 7;
    // Bells sounded on the local screen (code 7 written to the console).
    int Bells = 0;
};

// The one screen of the program.
extern ScreenGrid Screen;

// Back to a blank grey-on-black screen, whole window, cursor home, no bells.
void ResetScreen();

// Text window, absolute coordinates; invalid rectangles are ignored. Homes the
// cursor in the new window.
void ConWindow(int left, int top, int right, int bottom);
// Cursor within the window; a position outside it leaves the cursor alone.
void ConGotoXY(int column, int row);
int ConWhereX();  // column within the window
int ConWhereY();  // row within the window

// The three ways of setting the current attribute.
void ConSetAttr(uint8_t attr);
// Foreground only, background kept; 16 or more selects blink with the low
// four bits as the colour.
void ConTextColour(int colour);
void ConTextBackground(int colour);
uint8_t ConAttr();

// Write at the cursor in the current attribute. 7 beeps, 8 moves left (not
// past the window's first column), 10 moves down (scrolling on the last row),
// 13 moves to the window's first column. Writing in the last column wraps.
void ConWriteChar(uint8_t ch);
void ConWrite(std::string_view text);
void ConWriteLn(std::string_view text = {});

// Clear the window in the current attribute and home the cursor.
void ConClrScr();
// Clear from the cursor to the end of its row within the window.
void ConClrEol();

// Direct video memory access, absolute 1-based; outside the grid is ignored.
void VideoPut(int column, int row, uint8_t ch, uint8_t attr);
ScreenCell VideoGet(int column, int row);
// Cells from the given one on, one a character, carrying on into the next
// row as video memory runs; what falls beyond the last cell is dropped.
void VideoPutRun(int column, int row, std::string_view text, uint8_t attr);
