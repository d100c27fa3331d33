/*
 * Checks the status bar through the fake screen: its text and colours, the text window it leaves
 * to the door, and what happens when it moves. Opening a session draws the bar, and a later change
 * to DoorSession.StatusBarLine takes effect at the next output. Expected rows are built by Bar and
 * Place from 1-based columns. The remaining tests cover the neighbouring routines for writing
 * cells, moving the cursor and checking the session. Each case starts from fresh fakes followed by
 * init, because window, cursor and session are global state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "doordriver/init.h"
#include "doordriver/link.h"
#include "doordriver/localscreen.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/statusbar.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

// Overwrites as many characters as the text has, so the row keeps its length of 80 as long as the
// text ends inside it. An empty text changes nothing.
std::string Place(std::string row, int column, const std::string& text)
{
    row.replace(column - 1, text.size(), text);
    return row;
}

// Both ends are inclusive screen columns counted from 1, so {49, 53} covers five cells.
struct Span {
    int from, to;
    uint8_t attr;
};

struct Layout {
    const char* what;
    std::string name, alias;
    int32_t baud;
    uint8_t multitasker, graphics;
    bool mono;
    std::string row;
    // Columns in no span are not checked for colour; only the first and the monochrome case cover
    // the whole row.
    std::vector<Span> attrs;
};

const std::string Blank(80, ' ');
const std::string Labels = "KP:      TL: ";

// Pieces are laid down in order and later ones win. Names start in column 2, so a 44-character
// pair reaches column 45 and loses its last two characters to the tag at 44. Nothing is placed
// after the two labels, so their values are expected blank right after opening.
std::string Bar(const std::string& names, const std::string& tag, const std::string& line,
                int lineColumn, const std::string& graphics)
{
    std::string row = Place(Blank, 2, names);
    row = Place(row, 61, Labels);
    row = Place(row, 44, tag);
    row = Place(row, 55, graphics);
    return Place(row, lineColumn, line);
}

TEST(StatusBar, Layouts)
{
    const std::string longName = "Bartholomew Fitzgerald-Jones";  // 28
    // The speed ends in column 53 whatever its length, so lineColumn is 54 minus the length:
    // "2400" starts at 50 and "115200" at 48. Alias and name are each cut to 21 characters. The
    // two blanks between them take the alias colour: "Spike" fills columns 2 to 6 and its colour
    // runs to 8. Graphics mode 3 has no label and its four columns keep the plain bar colour.
    const Layout cases[] = {
        {"alias equal to name", "John Smith", "John Smith", 0, 0, 0, false,
         Bar("John Smith", "    ", "Local", 49, "Mono"),
         {{1, 1, 27}, {2, 11, 30}, {12, 43, 27}, {44, 47, 25}, {48, 48, 27}, {49, 53, 25},
          {54, 54, 27}, {55, 58, 25}, {59, 60, 27}, {61, 73, 25}, {74, 80, 27}}},
        {"alias equal apart from case", "John Smith", "JOHN SMITH", 2400, 0, 1, false,
         Bar("John Smith", "    ", "2400", 50, "Ansi"), {{2, 11, 30}, {49, 49, 27}, {50, 53, 25}}},
        {"alias shown", "John Smith", "Spike", 19200, 1, 2, false,
         Bar("Spike  John Smith", "  DV", "19200", 49, "Avt0"),
         {{2, 8, 31}, {9, 18, 30}, {19, 19, 27}}},
        {"names cut at 21", longName, longName, 115200, 2, 1, false,
         Bar("Bartholomew Fitzgeral", "OS/2", "115200", 48, "Ansi"),
         {{2, 22, 30}, {23, 23, 27}, {48, 53, 25}}},
        {"long alias and name run under the tag", longName, "Abcdefghijklmnopqrstuvwxyz", 2400,
         3, 3, false,
         Bar("Abcdefghijklmnopqrstu  Bartholomew Fitzgeral", " Win", "2400", 50, ""),
         {{2, 24, 31}, {25, 43, 30}, {44, 47, 25}, {55, 58, 27}}},
        {"monochrome", "John Smith", "Spike", 0, 0, 0, true,
         Bar("Spike  John Smith", "    ", "Local", 49, "Mono"), {{1, 80, 112}}},
    };
    for (const Layout& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform& f = InstallFakes();
        // The display type is picked up by init, so it is set before; Multitasker is reset to 0 by
        // init, so it is set after, but before opening draws the bar.
        f.View.Mono = c.mono;
        InitDoorDriver();
        DoorSession.Multitasker = c.multitasker;
        OpenSession(1, c.baud, c.name, c.alias, 600, c.graphics, 25);
        EXPECT_EQ(RowText(25), c.row);
        for (const Span& span : c.attrs)
            for (int x = span.from; x <= span.to; ++x)
                EXPECT_EQ(AttrAt(x, 25), span.attr) << "column " << x;
    }
}

TEST(StatusBar, TextWindowKeepsClearOfTheBar)
{
    struct Case {
        uint8_t bar;
        int top, bottom;
    } cases[] = {
        {0, 1, 25}, {1, 3, 25}, {2, 4, 25}, {3, 5, 25}, {10, 12, 25},
        {11, 1, 9}, {24, 1, 22}, {25, 1, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.bar});
        InstallFakes();
        InitDoorDriver();
        OpenSession(1, 0, "John Smith", "John Smith", 600, 0, c.bar);
        EXPECT_EQ(Screen.WindowLeft, 1);
        EXPECT_EQ(Screen.WindowRight, 80);
        EXPECT_EQ(Screen.WindowTop, c.top);
        EXPECT_EQ(Screen.WindowBottom, c.bottom);
        if (c.bar != 0) {
            EXPECT_EQ(RowText(c.bar, 2, 11), "John Smith");
            // Clearing the window leaves the bar alone.
            DoorClearScreen();
            EXPECT_EQ(RowText(c.bar, 2, 11), "John Smith");
        }
    }
}

TEST(StatusBar, RowAbove25LeavesTheWindowAndTheScreenAlone)
{
    InstallFakes();
    InitDoorDriver();
    // A window unlike any the bar would set, so an unwanted window change shows up in its bottom
    // row.
    ConWindow(1, 1, 80, 20);
    OpenSession(1, 0, "John Smith", "John Smith", 600, 0, 26);
    EXPECT_EQ(Screen.WindowBottom, 20);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(RowText(row), Blank) << row;
}

TEST(StatusBar, MovedOnTheNextOutput)
{
    InstallFakes();
    InitDoorDriver();
    OpenSession(1, 0, "John Smith", "John Smith", 600, 0, 25);

    // Assigning the field draws nothing by itself. The next write compares it with the row last
    // drawn, blanks the old row in attribute 7, and sets the window for the new place.
    DoorSession.StatusBarLine = 0;
    DoorWrite("x");
    EXPECT_EQ(RowText(25), Blank);
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(AttrAt(x, 25), 7) << x;
    EXPECT_EQ(Screen.WindowTop, 1);
    EXPECT_EQ(Screen.WindowBottom, 25);
    EXPECT_EQ(DoorSession.DrawnStatusBarLine, 0);

    DoorSession.StatusBarLine = 1;
    DoorWrite("y");
    EXPECT_EQ(RowText(1, 2, 11), "John Smith");
    EXPECT_EQ(Screen.WindowTop, 3);
    DoorSession.StatusBarLine = 25;
    DoorWrite("z");
    // Columns 1 to 3 are left out, so letters written by the test at the start of the row do not
    // matter; 4 to 80 makes 77 cells.
    EXPECT_EQ(RowText(1, 4, 80), std::string(77, ' '));
    EXPECT_EQ(AttrAt(80, 1), 7);
    EXPECT_EQ(RowText(25, 2, 11), "John Smith");
}

TEST(StatusBar, TextOnTheBarRowScrollsOutOfItsWay)
{
    InstallFakes();
    InitDoorDriver();
    ConGotoXY(1, 24);
    ConWrite("row 24");
    ConGotoXY(1, 25);
    ConWrite("row 25");
    // A bar on row 25 ends the window at row 23, so the cursor is two rows too low. The text moves
    // up by two, 24 to 22 and 25 to 23, and the cursor goes with it while keeping its column.
    ConGotoXY(5, 25);
    OpenSession(1, 0, "John Smith", "John Smith", 600, 0, 25);
    EXPECT_EQ(RowText(22, 1, 6), "row 24");
    EXPECT_EQ(RowText(23, 1, 6), "row 25");
    EXPECT_EQ(RowText(24), Blank);
    EXPECT_EQ(Screen.CursorX, 5);
    EXPECT_EQ(Screen.CursorY, 23);
}

TEST(StatusBar, CursorStaysWhereItWas)
{
    InstallFakes();
    InitDoorDriver();
    ConGotoXY(10, 5);
    // Cursor and colour are given unusual values so that drawing the bar cannot leave them right
    // by chance.
    ConSetAttr(0x1E);
    OpenSession(1, 2400, "John Smith", "John Smith", 600, 0, 25);
    EXPECT_EQ(Screen.CursorX, 10);
    EXPECT_EQ(Screen.CursorY, 5);
    EXPECT_EQ(ConAttr(), 0x1E);
    EXPECT_EQ(RowText(5), Blank);
}

TEST(StatusBar, PutTextWritesCellsOnly)
{
    InstallFakes();
    InitDoorDriver();
    ConGotoXY(3, 3);
    // A column or row of 0 is ignored. Text passing column 80 continues on the next row, so "abcd"
    // from column 79 splits into "ab" and "cd". At the end of row 25 the rest is dropped without
    // scrolling, and "tail" loses its last letter.
    PutText(0, 5, "zero", 30);
    PutText(5, 0, "zero", 30);
    PutText(79, 1, "abcd", 0x4F);
    PutText(78, 25, "tail", 0x4F);
    // Stops at column 77 because row 25 holds "tai" from column 78 on.
    for (int row = 3; row <= 25; ++row)
        EXPECT_EQ(RowText(row, 1, 77), std::string(77, ' ')) << row;
    EXPECT_EQ(RowText(1, 79, 80), "ab");
    EXPECT_EQ(RowText(2, 1, 2), "cd");
    EXPECT_EQ(AttrAt(2, 2), 0x4F);
    EXPECT_EQ(RowText(25, 78, 80), "tai");
    EXPECT_EQ(Screen.CursorX, 3);
    EXPECT_EQ(Screen.CursorY, 3);
    EXPECT_EQ(ConAttr(), 7);
}

TEST(StatusBar, MoveCursorBy)
{
    struct Case {
        int fromX, fromY;
        uint8_t count;
        char direction;
        int toX, toY;
        // Moves stop at the screen edge, so 3 - 5 gives column 1 and 10 + 200 gives row 25.
        // Letters work in either case. An unknown letter leaves the cursor where it is and sets
        // status 11.
        uint8_t status;
    } cases[] = {
        {3, 10, 5, 'L', 1, 10, 0},  {3, 10, 200, 'D', 3, 25, 0}, {3, 10, 4, 'u', 3, 6, 0},
        {3, 10, 20, 'U', 3, 1, 0},  {3, 10, 7, 'r', 10, 10, 0},  {70, 10, 50, 'R', 80, 10, 0},
        {3, 10, 2, 'd', 3, 12, 0},  {3, 10, 2, 'l', 1, 10, 0},   {3, 10, 1, 'X', 3, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.direction) + " " + std::to_string(c.count));
        InstallFakes();
        InitDoorDriver();
        ConGotoXY(c.fromX, c.fromY);
        MoveCursorBy(c.count, c.direction);
        EXPECT_EQ(Screen.CursorX, c.toX);
        EXPECT_EQ(Screen.CursorY, c.toY);
        EXPECT_EQ(DoorSession.StatusCode, c.status);
    }
}

TEST(StatusBar, CheckSessionGuardsEveryOperation)
{
    InstallFakes();
    InitDoorDriver();
    CheckSession();
    EXPECT_EQ(DoorSession.StatusCode, StatusNotOpen);
    EXPECT_FALSE(SessionReady());
    // A failed check only reports; it does not open a session or draw a bar.
    EXPECT_EQ(RowText(25), Blank);
    OpenSession(1, 0, "A", "A", 600, 0, 25);
    // A status left by an earlier operation is planted before each call, to show that both
    // functions reset it once a session is open. Otherwise an old error would be taken for the
    // result of the next operation.
    DoorSession.StatusCode = StatusPlainText;
    CheckSession();
    EXPECT_EQ(DoorSession.StatusCode, StatusOk);
    DoorSession.StatusCode = StatusPlainText;
    EXPECT_TRUE(SessionReady());
    EXPECT_EQ(DoorSession.StatusCode, StatusOk);
}

}  // namespace
