#include "doordriver/statusbar.h"

#include "doordriver/localscreen.h"
#include "doordriver/session.h"
#include "platform/numbers.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace {

const std::string BlankRow(ScreenColumns, ' ');

// Each listed tag fills four columns, 44 to 47; an unlisted value gives empty text and leaves the
// bar's blanks.
std::string MultitaskerTag(uint8_t multitasker)
{
    switch (multitasker) {
    case 0: return "    ";
    case 1: return "  DV";
    case 2: return "OS/2";
    case 3: return " Win";
    default: return "";
    }
}

std::string GraphicsTag(uint8_t mode)
{
    switch (mode) {
    case GraphicsPlain: return "Mono";
    case GraphicsAnsi: return "Ansi";
    case GraphicsAvatar: return "Avt0";
    default: return "";
    }
}

// Keeps the bar outside the text window, so that clearing and scrolling the
// session's output never touch it. Returns the noted cursor row, moved up
// when the text had to scroll out of the bar's way.
int SetTextWindow(int notedRow)
{
    const int bar = DoorSession.StatusBarLine;
    if (bar == 0) {
        ConWindow(1, 1, ScreenColumns, ScreenRows);
    } else if (bar == 1) {
        ConWindow(1, 3, ScreenColumns, ScreenRows);
    } else if (bar == 2) {
        ConWindow(1, 4, ScreenColumns, ScreenRows);
    } else if (bar <= 10) {
        ConWindow(1, bar + 2, ScreenColumns, ScreenRows);
    } else if (bar <= ScreenRows) {
        const int reserved = DoorSession.ReservedLines;
        const int lastRow = bar - reserved - 1;
        // With the bar on row 24 and 1 reserved line, text ends at row 22: a cursor on 23 causes
        // two line feeds and is noted as 21.
        if (notedRow > lastRow) {
            for (int i = 0; i < reserved; ++i)
                ConWriteChar(10);
            ConWriteLn();
            notedRow -= reserved + 1;
        }
        ConWindow(1, 1, ScreenColumns, lastRow);
    }
    return notedRow;
}

}  // namespace

void DrawStatusBar()
{
    const int column = ConWhereX();
    const int row = SetTextWindow(ConWhereY());
    ConGotoXY(column, row);

    DoorSessionRecord& s = DoorSession;
    // The old row is blanked even when the new line is 0, so switching the bar off leaves nothing
    // of it behind.
    if (s.DrawnStatusBarLine != s.StatusBarLine) {
        if (s.DrawnStatusBarLine != 0)
            PutText(1, s.DrawnStatusBarLine, BlankRow, 7);
        s.DrawnStatusBarLine = s.StatusBarLine;
    }

    if (s.StatusBarLine != 0) {
        const uint8_t bar = s.StatusBarLine;
        PutText(1, bar, BlankRow, s.BarAttr);
        int nameColumn = 2;
        // The alias is shown only when it differs in more than letter case. "Ace" plus two blanks
        // is 5 characters, so the name starts at column 7.
        if (UpperCase(s.UserAlias) != UpperCase(s.UserName)) {
            const std::string alias = CutText(s.UserAlias, 21) + "  ";
            PutText(2, bar, alias, s.AliasAttr);
            nameColumn += static_cast<int>(alias.size());
        }
        PutText(static_cast<uint8_t>(nameColumn), bar, CutText(s.UserName, 21), s.UserNameAttr);
        PutText(61, bar, "KP:      TL: ", s.LabelAttr);
        PutText(44, bar, MultitaskerTag(s.Multitasker), s.MultitaskerAttr);
        PutText(55, bar, GraphicsTag(s.GraphicsMode), s.GraphicsAttr);
        if (s.BaudRate == 0) {
            PutText(49, bar, "Local", s.LineAttr);
        } else {
            const std::string speed = NumberText(s.BaudRate);
            // Right-aligned to end at column 53: 2400 starts at 50, 38400 at 49.
            PutText(static_cast<uint8_t>(54 - static_cast<int>(speed.size())), bar, speed,
                    s.LineAttr);
        }
    }
    ConGotoXY(column, row);
}

void CheckSession()
{
    if (!DoorSession.Initialised) {
        DoorSession.StatusCode = StatusNotOpen;
        return;
    }
    if (DoorSession.StatusBarLine != DoorSession.DrawnStatusBarLine)
        DrawStatusBar();
    // Once the session is open, an earlier error code does not survive this call.
    DoorSession.StatusCode = StatusOk;
}

[[gnu::hot]] bool SessionReady()
{
    CheckSession();
    return DoorSession.StatusCode == StatusOk;
}
