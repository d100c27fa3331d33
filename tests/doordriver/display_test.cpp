// Display files: which file is shown, how it is cut into pieces, the exact
// bytes the caller receives, and the ANSI and AVATAR drawing on the local
// screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doordriver/display.h"
#include "doordriver/init.h"
#include "doordriver/link.h"
#include "doordriver/session.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

// As a string object it can be joined with literals by a plus sign.
const std::string Esc = "\x1b";

// The fixture opens a new session on fake hardware and gives the tests the bytes sent and, on
// request, the pieces a file was cut into.
struct DisplayTest : ::testing::Test {
    FakePlatform* p = nullptr;
    std::vector<std::string> pieces;

    void SetUp() override { Start(1); }
    // Tests call this again for each case, so that cursor, colours and status don't carry over.
    // With remote false the speed is 0 and the session is local, which suits tests that only look
    // at the screen.
    void Start(uint8_t mode, bool remote = true)
    {
        // The fakes go in before the driver is initialised, and the session is opened last. The
        // pointer is taken anew each time because the fakes are installed again.
        p = &InstallFakes();
        InitDoorDriver();
        OpenSession(1, remote ? 38400 : 0, "Jane Caller", "Jane Caller", 3600, mode, 25);
        // Anything sent while the session opened is dropped, so later checks see only the bytes of
        // the call under test.
        p->Link.Sent.clear();
        pieces.clear();
    }
    void CapturePieces()
    {
        // The piece is returned as it came, so watching the cuts doesn't change what the caller
        // receives.
        DoorHooks.LineFilter = [this](std::string piece) {
            pieces.push_back(piece);
            return piece;
        };
    }
};

TEST_F(DisplayTest, FileChosenByGraphicsMode)
{
    struct Case {
        const char* Name;
        uint8_t Mode;
        std::vector<const char*> Present;
        // Each file contains its own extension in small letters, so the bytes sent tell which file
        // was chosen.
        std::string Sent;
        uint8_t Status;
    };
    // Status 9 means that no suitable file was found. The RIP rows show that status 0 doesn't
    // prove anything was sent: a RIP or ANSI file is accepted there, yet the caller gets no bytes.
    // An unknown mode also leaves 0, because it looks for nothing.
    const Case cases[] = {
        {"ansi caller, ansi file", 1, {"ANS", "ASC", "MSG"}, "ans", 0},
        {"ansi caller, only ascii", 1, {"ASC"}, "asc", 0},
        {"ansi caller, only msg", 1, {"MSG", "AVT"}, "msg", 0},
        {"plain caller never gets ansi", 0, {"ANS", "MSG"}, "msg", 0},
        {"plain caller, ascii first", 0, {"ASC", "MSG"}, "asc", 0},
        {"avatar caller", 2, {"AVT", "ANS", "ASC"}, "avt", 0},
        {"avatar caller, ansi only", 2, {"ANS"}, "", 9},
        {"rip file counts as shown", 3, {"RIP", "ANS", "ASC"}, "", 0},
        {"rip caller, ansi read and dropped", 3, {"ANS", "ASC"}, "", 0},
        {"rip caller, ascii", 3, {"ASC"}, "asc", 0},
        {"nothing there", 1, {}, "", 9},
        {"unknown mode tries nothing", 7, {"ASC"}, "", 0},
    };
    // A new scratch directory for each case keeps the files of the case before out of the search.
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Start(c.Mode);
        for (const char* ext : c.Present) {
            std::string content(ext);
            // The shift is right for capital letters only, which is all the extensions in the
            // table contain.
            for (char& ch : content)
                ch = static_cast<char>(ch - 'A' + 'a');
            dir.Write(std::string("DRAVOPEN.") + ext, content);
        }
        ShowFile("DRAVOPEN");
        EXPECT_EQ(p->Link.Sent, c.Sent) << c.Name;
        EXPECT_EQ(DoorSession.StatusCode, c.Status) << c.Name;
    }
}

// Whatever extension is asked for, the one looked for comes from the mode, here ASC for a plain
// caller. A dot in a directory name must not be taken for the start of an extension, and a
// backslash has to work as a separator.
TEST_F(DisplayTest, BaseNameExtensionIsIgnored)
{
    struct Case {
        const char* Name;
        std::string File;
        std::string Asked;
    };
    const Case cases[] = {
        {"extension", "DRAVOPEN.ASC", "DRAVOPEN.XYZ"},
        {"lower-case file", "dravopen.asc", "DRAVOPEN"},
        {"dotted directory", "SCREENS.D/DRAVOPEN.ASC", "SCREENS.D\\DRAVOPEN"},
        {"dotted directory and extension", "SCREENS.D/DRAVOPEN.ASC", "SCREENS.D\\DRAVOPEN.X"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Start(0);
        dir.Write(c.File, "hello");
        ShowFile(c.Asked);
        EXPECT_EQ(p->Link.Sent, "hello") << c.Name;
        EXPECT_EQ(DoorSession.StatusCode, 0) << c.Name;
    }
}

// Nothing may be sent or drawn for a missing file, so the status is the only sign of the failure.
TEST_F(DisplayTest, MissingFileSendsNothing)
{
    ScratchDirectory dir;
    ShowFileAs("NOSUCH.ANS", 1);
    EXPECT_EQ(DoorSession.StatusCode, 9);
    EXPECT_EQ(p->Link.Sent, "");
    EXPECT_EQ(RowText(1), std::string(80, ' '));
}

TEST_F(DisplayTest, FileReachesTheCallerUnchanged)
{
    struct Case {
        const char* Name;
        uint8_t Mode;
        uint8_t Kind;
        std::string File;
        std::string Sent;
    };
    // Codes of several kinds are mixed with text, and a lone escape at the very end checks that an
    // unfinished code is passed on too.
    const std::string ansi = Esc + "[2J" + Esc + "[1;33;44mTitle\r\n" + Esc + "[0m\r\n\r\n" +
                             Esc + "[5;10HX\a" + Esc + "[s" + Esc + "[u" + Esc + "[K" + Esc;
    // The goto has 13 and 10 as its row and column, the same bytes as CR and LF. A reader that
    // looked for line ends without knowing the command would cut it in two.
    const std::string avatar = "\x0c\x16\x01\x1e" "Hi\r\n\x16\x08\r\n\x16\x02\x19-\x05\r\nend";
    // Two rows are not sent as they stand. LF CR is turned into CR LF, and Ctrl-Z ends the file,
    // so the SAUCE text behind it stays unsent.
    const Case cases[] = {
        {"ansi", 1, 1, ansi, ansi},
        {"avatar, goto to row 13 column 10", 2, 2, avatar, avatar},
        {"plain with lone CR and LF", 0, 0, "a\rb\nc\r\nd", "a\rb\nc\r\nd"},
        {"LF CR goes out as CR LF", 0, 0, "a\n\rb", "a\r\nb"},
        {"last line ended", 0, 0, "a\r\n", "a\r\n"},
        {"ctrl-z ends the file", 1, 1, "art\r\n\x1aSAUCE00", "art\r\n"},
        {"empty", 1, 1, "", ""},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Start(c.Mode);
        dir.Write("SCREEN.TXT", c.File);
        // The extension says nothing here; the kind passed in decides how the file is read.
        ShowFileAs("SCREEN.TXT", c.Kind);
        EXPECT_EQ(p->Link.Sent, c.Sent) << c.Name;
        EXPECT_EQ(DoorSession.StatusCode, 0) << c.Name;
    }
}

// A line longer than 255 characters goes out in several pieces. If a code starts near the end of a
// piece, the cut is moved to just before it, so that no code is divided.
TEST_F(DisplayTest, PiecesAreCutWithoutSplittingACode)
{
    struct Case {
        const char* Name;
        uint8_t Mode;
        uint8_t Kind;
        std::string File;
        std::vector<size_t> Lengths;
        size_t SecondStartsWith;  // the byte the second piece begins with
    };
    std::string ansi300(300, 'a');
    // Index 229 is character 230. The first piece therefore ends after 229 characters, and the
    // other 71 begin with the escape.
    ansi300.replace(229, 4, Esc + "[0m");  // characters 230 to 233
    std::string plain300(300, 'p');
    std::string avatar300(300, 'v');
    avatar300.replace(219, 3, "\x16\x01\x1f");
    std::string notACode(300, 'n');
    // Byte 22 starts a command only when a command byte follows. Here 25 follows, so the piece
    // keeps its full 255 characters.
    notACode.replace(219, 2, "\x16\x19");
    std::string codeEarly(300, 'e');
    // This code lies well inside the first piece and is complete there, so it must not shorten it.
    codeEarly.replace(150, 4, Esc + "[0m");
    const Case cases[] = {
        {"ansi escape at 230", 1, 1, ansi300, {229, 71}, 27},
        {"plain 300", 0, 0, plain300, {255, 45}, 'p'},
        {"avatar command at 220", 2, 2, avatar300, {219, 81}, 22},
        {"avatar 22 not followed by a command", 2, 2, notACode, {255, 45}, 'n'},
        {"ansi code before the tail", 1, 1, codeEarly, {255, 45}, 'e'},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Start(c.Mode);
        CapturePieces();
        dir.Write("LONG.TXT", c.File);
        ShowFileAs("LONG.TXT", c.Kind);
        // The count is asserted because the checks below index both lists and read the second
        // piece.
        ASSERT_EQ(pieces.size(), c.Lengths.size()) << c.Name;
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i].size(), c.Lengths[i]) << c.Name << " piece " << i;
        EXPECT_EQ(static_cast<uint8_t>(pieces[1][0]), c.SecondStartsWith) << c.Name;
        // Joined together, the pieces must give the file again, with nothing lost or added at the
        // cut.
        EXPECT_EQ(p->Link.Sent, c.File) << c.Name;
    }
}

// The filter gets the text without its line end, which is added afterwards; otherwise the closing
// bracket would land on the next line. The caller and the local screen both show the filtered
// text.
TEST_F(DisplayTest, LineFilterSeesEveryPieceBeforeItIsSent)
{
    ScratchDirectory dir;
    Start(0);
    DoorHooks.LineFilter = [](std::string piece) { return "<" + piece + ">"; };
    dir.Write("F.ASC", "one\r\ntwo");
    ShowFileAs("F.ASC", 0);
    EXPECT_EQ(p->Link.Sent, "<one>\r\n<two>");
    EXPECT_EQ(RowText(1, 1, 5), "<one>");
    EXPECT_EQ(RowText(2, 1, 5), "<two>");
}

TEST_F(DisplayTest, AnsiCursorCodesOnTheLocalScreen)
{
    struct Case {
        const char* Name;
        std::string Piece;
        // The expected column comes first here, while the codes in the pieces give the row first.
        int X, Y;
    };
    // A missing row counts as 1, but an empty column cancels the move, as does a second semicolon.
    // A count of 0 moves by one, and moving left stops at column 1. Row 24 is outside the window
    // although the session has 25 lines.
    const Case cases[] = {
        {"home", "abc" + Esc + "[H", 1, 1},
        {"row and column", Esc + "[10;20H", 20, 10},
        {"f like H", Esc + "[10;20f", 20, 10},
        {"row only", Esc + "[10;20H" + Esc + "[7H", 1, 7},
        {"column 0 stays", Esc + "[10;20H" + Esc + "[5;H", 20, 10},
        {"row 0 is row 1", Esc + "[10;20H" + Esc + "[;5H", 5, 1},
        {"second semicolon stays", Esc + "[10;20H" + Esc + "[3;4;5H", 20, 10},
        {"outside the window stays", Esc + "[10;20H" + Esc + "[24;1H", 20, 10},
        {"down and right", Esc + "[5B" + Esc + "[3C", 4, 6},
        {"up by default one", Esc + "[5;5H" + Esc + "[A" + Esc + "[0D", 4, 4},
        {"left limited", Esc + "[5;3H" + Esc + "[9D", 1, 5},
        {"save and restore", Esc + "[4;3H" + Esc + "[s" + Esc + "[9;9H" + Esc + "[u", 3, 4},
        {"clear homes", Esc + "[9;9Hxy" + Esc + "[2J", 1, 1},
    };
    for (const Case& c : cases) {
        // The fresh local session puts the cursor at 1, 1, which the relative moves start from: 5
        // down and 3 right end at column 4, row 6.
        Start(1, false);
        WriteAnsiPiece(c.Piece, 0);
        EXPECT_EQ(ConWhereX(), c.X) << c.Name;
        EXPECT_EQ(ConWhereY(), c.Y) << c.Name;
    }
}

TEST_F(DisplayTest, AnsiColourCodesOnTheLocalScreen)
{
    struct Case {
        const char* Name;
        uint8_t Before;
        std::string Codes;
        uint8_t After;
    };
    // ANSI and PC number the colours differently, so 31 gives 4 and 34 gives 1. For "1;5;37;41"
    // the background 4 and foreground 7 make 0x47, bold adds 0x08 and blink 0x80, which gives
    // 0xCF. The bold on white rows check that a bright colour isn't raised a second time.
    const Case cases[] = {
        {"30 black", 7, "30", 0x00},     {"31 red", 7, "31", 0x04},
        {"32 green", 7, "32", 0x02},     {"33 brown", 7, "33", 0x06},
        {"34 blue", 7, "34", 0x01},      {"35 magenta", 7, "35", 0x05},
        {"36 cyan", 7, "36", 0x03},      {"37 grey", 0, "37", 0x07},
        {"40 black", 0x17, "40", 0x07},  {"41 red", 7, "41", 0x47},
        {"42 green", 7, "42", 0x27},     {"43 brown", 7, "43", 0x67},
        {"44 blue", 7, "44", 0x17},      {"45 magenta", 7, "45", 0x57},
        {"46 cyan", 7, "46", 0x37},      {"47 grey", 7, "47", 0x77},
        {"bold", 7, "1;33", 0x0E},       {"blink", 7, "5;32", 0x82},
        {"all at once", 7, "1;5;37;41", 0xCF},
        {"empty resets", 0x4E, "", 0x07}, {"zero resets", 0x9E, "0", 0x07},
        {"reverse", 7, "7", 0x70},       {"concealed", 7, "8", 0x00},
        {"4 is red", 7, "4", 0x04},      {"unknown ignored", 0x1E, "22;99", 0x1E},
        {"bold on white stays white", 0x0F, "1", 0x0F},
        {"bold on white on blue", 0x1F, "1", 0x1F},
    };
    for (const Case& c : cases) {
        Start(1, false);
        ConSetAttr(c.Before);
        // The X after the code shows that the new attribute is used for drawing and not just
        // stored.
        WriteAnsiPiece(Esc + "[" + c.Codes + "mX", 0);
        EXPECT_EQ(ConAttr(), c.After) << c.Name;
        EXPECT_EQ(VideoGet(1, 1).Char, 'X') << c.Name;
        EXPECT_EQ(VideoGet(1, 1).Attr, c.After) << c.Name;
    }
}

TEST_F(DisplayTest, AnsiBoldAndBlinkCarryAcrossCodes)
{
    Start(1, false);
    // The second code names only a colour, so bold and blink have to come from the session's
    // flags: 0x80 + 0x08 + 1 is 0x89. A zero clears both flags.
    WriteAnsiPiece(Esc + "[1;5;31m" + Esc + "[34m", 0);
    EXPECT_EQ(ConAttr(), 0x89);  // still bold and blinking, now blue
    WriteAnsiPiece(Esc + "[0;36m", 0);
    EXPECT_EQ(ConAttr(), 0x03);
    EXPECT_FALSE(DoorSession.BoldOn);
    EXPECT_FALSE(DoorSession.BlinkOn);
}

TEST_F(DisplayTest, AnsiTextAroundCodes)
{
    Start(1, false);
    WriteAnsiPiece("ab" + Esc + "[1;3", 0);  // cut off: shown as it came
    EXPECT_EQ(RowText(1, 1, 7), "ab\x1b[1;3");
    Start(1, false);
    WriteAnsiPiece("a" + Esc + "(b", 0);  // not a code introducer
    EXPECT_EQ(RowText(1, 1, 4), "a\x1b(b");
    Start(1, false);
    // The cursor goes back to column 4, and the erase includes that column, so d, e and f all
    // disappear.
    WriteAnsiPiece("abcdef" + Esc + "[1;4H" + Esc + "[K", 0);
    EXPECT_EQ(RowText(1, 1, 6), "abc   ");
    Start(1, true);  // a bell in a file sounds locally even on a remote line
    WriteAnsiPiece("\a", 0);
    EXPECT_EQ(Screen.Bells, 1);
}

TEST_F(DisplayTest, AvatarCodesOnTheLocalScreen)
{
    struct Case {
        const char* Name;
        std::string Piece;
        int X, Y;
        uint8_t Attr;
        std::string Row1;  // columns 1 to 6 of row 1
    };
    // The goto bytes 5 and 10 are row and column, the reverse of the expected X and Y. The zero
    // repeat needs an explicit length, since its count byte would end the literal. An incomplete
    // repeat is drawn as ordinary characters, so the cursor moves past its glyph. A form feed also
    // changes the attribute to 3.
    const Case cases[] = {
        {"attribute", std::string("\x16\x01\x1e") + "A", 2, 1, 0x1e, "A     "},
        {"blink", std::string("\x16\x01\x1e\x16\x02"), 1, 1, 0x9e, "      "},
        {"goto row then column", std::string("\x16\x08\x05\x0a"), 10, 5, 7, "      "},
        {"up and right", std::string("\x16\x08\x05\x0a\x16\x03\x16\x06"), 11, 4, 7, "      "},
        {"down and left", std::string("\x16\x08\x05\x0a\x16\x04\x16\x05"), 9, 6, 7, "      "},
        {"clear to end of line", std::string("abcdef\r\x16\x07"), 1, 1, 7, "      "},
        {"repeat", std::string("\x19x\x05"), 6, 1, 7, "xxxxx "},
        {"repeat zero", std::string("\x19x\x00", 3), 1, 1, 7, "      "},
        {"repeat cut short shows its glyph", std::string("ab\x19"), 4, 1, 7, "ab\x19   "},
        {"repeat without its count", std::string("ab\x19x"), 5, 1, 7, "ab\x19x  "},
        {"form feed", std::string("abc\x0c"), 1, 1, 3, "      "},
        {"other command shown", std::string("\x16\x09z"), 4, 1, 7, "\x16\x09z   "},
    };
    for (const Case& c : cases) {
        Start(2, false);
        WriteAvatarPiece(c.Piece, 0);
        EXPECT_EQ(ConWhereX(), c.X) << c.Name;
        EXPECT_EQ(ConWhereY(), c.Y) << c.Name;
        EXPECT_EQ(ConAttr(), c.Attr) << c.Name;
        EXPECT_EQ(RowText(1, 1, 6), c.Row1) << c.Name;
    }
}

// A writer called in the wrong mode sets status 10 and does nothing else. RIP mode is the
// exception for the ANSI writer, which drops the text but reports 0, while the AVATAR writer still
// gives 10.
TEST_F(DisplayTest, PieceWritersServeOnlyTheirMode)
{
    struct Case {
        const char* Name;
        void (*Writer)(const std::string&, int16_t);
        uint8_t Mode;
        uint8_t Status;
        std::string Sent;
    };
    const Case cases[] = {
        {"ansi in ansi", WriteAnsiPiece, 1, 0, "x\r\n\r\n"},
        {"ansi in plain", WriteAnsiPiece, 0, 10, ""},
        {"ansi in avatar", WriteAnsiPiece, 2, 10, ""},
        {"ansi in rip", WriteAnsiPiece, 3, 0, ""},
        {"avatar in avatar", WriteAvatarPiece, 2, 0, "x\r\n\r\n"},
        {"avatar in plain", WriteAvatarPiece, 0, 10, ""},
        {"avatar in ansi", WriteAvatarPiece, 1, 10, ""},
        {"avatar in rip", WriteAvatarPiece, 3, 10, ""},
        {"rip in rip", WriteRipPiece, 3, 0, ""},
    };
    for (const Case& c : cases) {
        Start(c.Mode);
        // The second argument is the number of line ends after the piece, so the cursor goes from
        // row 1 to row 3.
        c.Writer("x", 2);
        EXPECT_EQ(DoorSession.StatusCode, c.Status) << c.Name;
        EXPECT_EQ(p->Link.Sent, c.Sent) << c.Name;
        // Sending and drawing go together in these cases, so the expected screen is worked out
        // from the expected bytes.
        bool drawn = !c.Sent.empty();
        EXPECT_EQ(VideoGet(1, 1).Char, drawn ? 'x' : ' ') << c.Name;
        EXPECT_EQ(ConWhereY(), drawn ? 3 : 1) << c.Name;
    }
}

// Turning local echo off must not change the caller's bytes. The screen, including the cursor,
// stays untouched even though the piece clears the screen and ends a line.
TEST_F(DisplayTest, WithoutLocalEchoOnlyTheCallerSeesTheFile)
{
    Start(1);
    DoorSession.LocalEcho = false;
    WriteAnsiPiece(Esc + "[2Jhi", 1);
    EXPECT_EQ(p->Link.Sent, Esc + "[2Jhi\r\n");
    EXPECT_EQ(RowText(1, 1, 2), "  ");
    EXPECT_EQ(ConWhereY(), 1);
}

TEST_F(DisplayTest, NothingBeforeTheSessionOpens)
{
    ScratchDirectory dir;
    // SetUp has already opened a session, so the fakes and the driver are set up again and the
    // opening is left out.
    p = &InstallFakes();
    InitDoorDriver();
    dir.Write("DRAVOPEN.ASC", "x");
    ShowFile("DRAVOPEN");
    // The file exists, so the status is 1 for the closed session and not the 9 of a missing file.
    EXPECT_EQ(DoorSession.StatusCode, 1);
    EXPECT_EQ(VideoGet(1, 1).Char, ' ');
}

} // namespace
