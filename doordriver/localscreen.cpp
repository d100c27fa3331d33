#include "doordriver/localscreen.h"

#include "doordriver/session.h"
#include "platform/screen.h"

[[gnu::hot]] void PutText(uint8_t column, uint8_t row, const std::string& text, uint8_t attribute)
{
    if (column == 0 || row == 0)
        return;
    // Video memory is one run of cells, so a long text carries on into the
    // next row; cells beyond the screen are dropped.
    VideoPutRun(column, row, text, attribute);
}

void MoveCursorBy(uint8_t count, char direction)
{
    int column = ConWhereX();
    int row = ConWhereY();
    switch (direction) {
    case 'U': case 'u': row -= count; break;
    case 'D': case 'd': row += count; break;
    case 'L': case 'l': column -= count; break;
    case 'R': case 'r': column += count; break;
    default:
        DoorSession.StatusCode = StatusBadDirection;
        return;
    }
    if (column < 1) column = 1;
    if (column > ScreenColumns) column = ScreenColumns;
    if (row < 1) row = 1;
    if (row > ScreenRows) row = ScreenRows;
    ConGotoXY(column, row);
}
