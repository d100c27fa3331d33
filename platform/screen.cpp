/*
 * Keeps a text screen in memory as a grid of characters with attributes. The Con functions write
 * through the window, cursor and attribute held in the shared Screen, while the Video functions
 * address the whole grid and leave those three alone. Callers count columns and rows from 1; the
 * cursor is stored in screen positions, not window positions, and array indexes are one less.
 * Nothing is drawn here, and only the bell is passed on, to View.
 */
#include "platform/screen.h"

#include <algorithm>

#include "platform/interfaces.h"

ScreenGrid Screen;

void ResetScreen() { Screen = ScreenGrid{}; }

void ConWindow(int left, int top, int right, int bottom)
{
    // A window that does not fit is ignored whole, leaving the old window and cursor in place.
    if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
        top > bottom)
        return;
    Screen.WindowLeft = left;
    Screen.WindowTop = top;
    Screen.WindowRight = right;
    Screen.WindowBottom = bottom;
    Screen.CursorX = left;
    Screen.CursorY = top;
}

void ConGotoXY(int column, int row)
{
    // Compared before adding, so that no position can overflow.
    if (column < 1 || row < 1 || column > Screen.WindowRight - Screen.WindowLeft + 1 ||
        row > Screen.WindowBottom - Screen.WindowTop + 1)
        return;
    // Positions are relative to the window: with its left edge at 10, column 5 is screen column
    // 14.
    int x = Screen.WindowLeft + column - 1;
    int y = Screen.WindowTop + row - 1;
    Screen.CursorX = x;
    Screen.CursorY = y;
}

int ConWhereX() { return Screen.CursorX - Screen.WindowLeft + 1; }
int ConWhereY() { return Screen.CursorY - Screen.WindowTop + 1; }

void ConSetAttr(uint8_t attr) { Screen.Attr = attr; }

void ConTextColour(int colour)
{
    // Colours from 16 up set the blink bit, lower ones clear it, and the background stays. Colour
    // 20 on attribute 0x17 gives 0x94.
    uint8_t blink = colour >= 16 ? 0x80 : 0;
    Screen.Attr = static_cast<uint8_t>((Screen.Attr & 0x70) | (colour & 0x0F) | blink);
}

void ConTextBackground(int colour)
{
    // Keeps the blink bit and the foreground; only three bits of the colour are used, so 9 acts as
    // 1.
    Screen.Attr = static_cast<uint8_t>((Screen.Attr & 0x8F) | ((colour & 0x07) << 4));
}

uint8_t ConAttr() { return Screen.Attr; }

static void ScrollWindowUp()
{
    // With y counted from 1, Cells[y] is the row below Cells[y - 1]. Going downwards, each row is
    // read before it is overwritten. A window of one row skips this loop and is just blanked.
    for (int y = Screen.WindowTop; y < Screen.WindowBottom; ++y)
        for (int x = Screen.WindowLeft; x <= Screen.WindowRight; ++x)
            Screen.Cells[y - 1][x - 1] = Screen.Cells[y][x - 1];
    for (int x = Screen.WindowLeft; x <= Screen.WindowRight; ++x)
        Screen.Cells[Screen.WindowBottom - 1][x - 1] = ScreenCell{' ', Screen.Attr};
}

// The column is kept; returning to the left edge is left to character 13.
static void LineFeed()
{
    if (Screen.CursorY < Screen.WindowBottom)
        ++Screen.CursorY;
    else
        ScrollWindowUp();
}

// Only 7, 8, 10 and 13 act as controls; any other value, 0 and 27 included, is stored as a
// character.
[[gnu::hot]] void ConWriteChar(uint8_t ch)
{
    switch (ch) {
    case 7:
        ++Screen.Bells;
        if (View)
            View->Beep();
        return;
    case 8:
        // Moves without erasing, and does not go back to the row above.
        if (Screen.CursorX > Screen.WindowLeft)
            --Screen.CursorX;
        return;
    case 10:
        LineFeed();
        return;
    case 13:
        Screen.CursorX = Screen.WindowLeft;
        return;
    default:
        break;
    }
    // The grid is public: a cursor set outside it by hand writes nowhere.
    if (Screen.CursorX >= 1 && Screen.CursorX <= ScreenColumns && Screen.CursorY >= 1 &&
        Screen.CursorY <= ScreenRows)
        Screen.Cells[Screen.CursorY - 1][Screen.CursorX - 1] = ScreenCell{ch, Screen.Attr};
    // The cursor wraps as soon as the last column is written, so filling the window's bottom right
    // cell scrolls it at once.
    if (Screen.CursorX < Screen.WindowRight) {
        ++Screen.CursorX;
    } else {
        Screen.CursorX = Screen.WindowLeft;
        LineFeed();
    }
}

void ConWrite(std::string_view text)
{
    for (char c : text)
        ConWriteChar(static_cast<uint8_t>(c));
}

void ConWriteLn(std::string_view text)
{
    ConWrite(text);
    ConWriteChar(13);
    ConWriteChar(10);
}

void ConClrScr()
{
    for (int y = Screen.WindowTop; y <= Screen.WindowBottom; ++y)
        for (int x = Screen.WindowLeft; x <= Screen.WindowRight; ++x)
            Screen.Cells[y - 1][x - 1] = ScreenCell{' ', Screen.Attr};
    Screen.CursorX = Screen.WindowLeft;
    Screen.CursorY = Screen.WindowTop;
}

void ConClrEol()
{
    if (Screen.CursorY < 1 || Screen.CursorY > ScreenRows)
        return;
    // Blanks take the current attribute, and the cursor does not move.
    for (int x = Screen.CursorX; x <= Screen.WindowRight; ++x)
        Screen.Cells[Screen.CursorY - 1][x - 1] = ScreenCell{' ', Screen.Attr};
}

void VideoPut(int column, int row, uint8_t ch, uint8_t attr)
{
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows)
        return;
    Screen.Cells[row - 1][column - 1] = ScreenCell{ch, attr};
}

// Treats the grid as one run of cells, ignoring the window: text past the right edge goes on in
// the next row, and what would pass the last cell is cut off. Characters such as 7 and 10 are
// stored, not acted on.
[[gnu::hot]] void VideoPutRun(int column, int row, std::string_view text, uint8_t attr)
{
    if (column < 1 || row < 1)
        return;
    constexpr long cells = long{ScreenRows} * ScreenColumns;
    const long first = long{row - 1} * ScreenColumns + (column - 1);
    // A column beyond the right edge is accepted and counts on into later rows, so the start must
    // be checked against the whole grid.
    if (first >= cells)
        return;
    const long count = std::min<long>(static_cast<long>(text.size()), cells - first);
    ScreenCell* cell = &Screen.Cells[0][0] + first;
    for (long i = 0; i < count; ++i)
        cell[i] = ScreenCell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr};
}

ScreenCell VideoGet(int column, int row)
{
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows)
        return ScreenCell{};
    return Screen.Cells[row - 1][column - 1];
}
