/*
 * Checks the bytes the door's output calls send to the caller and what the same calls do to the
 * local screen, in each graphics mode. A test opens a remote session, makes a call, takes the sent
 * bytes and compares them, then looks at the cursor, text or attribute on the screen. Colour codes
 * depend on the colour set before, so the steps of a colour test form a sequence and cannot be
 * reordered. Taking the bytes also empties the record, so each comparison covers just what came
 * after the last one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "doordriver/init.h"
#include "doordriver/link.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

const std::string Esc = "\x1b";

struct ColourStep {
    uint8_t colour;
    std::string sent;
};

class DoorOutput : public ::testing::Test {
protected:
    FakePlatform* fakes = nullptr;
    void SetUp() override
    {
        fakes = &InstallFakes();
        InitDoorDriver();
    }
    // A caller on COM1 at 2400 in the given mode; the link record starts empty.
    void OpenRemote(uint8_t mode)
    {
        // The last argument keeps the bar on row 25, which the clear-screen test relies on.
        OpenSession(1, 2400, "John Smith", "John Smith", 3600, mode, 25);
        fakes->Link.Calls.clear();
        fakes->Link.Sent.clear();
    }
    // Besides handing over the bytes, this checks that every call since the last take was function
    // 0x01 on port 0, so an output call that used the link in another way fails here.
    std::string TakeSent()
    {
        for (const FakeLinkCall& call : fakes->Link.Calls) {
            EXPECT_EQ(call.Function, 0x01);
            EXPECT_EQ(call.Port, 0);
        }
        std::string sent = fakes->Link.Sent;
        fakes->Link.Calls.clear();
        fakes->Link.Sent.clear();
        return sent;
    }
    // Each colour in turn: the bytes sent for it, and the local attribute.
    void ExpectColourSequence(const std::vector<ColourStep>& steps)
    {
        // The local attribute must equal the colour in full, even where the caller gets no code
        // for part of it.
        for (const ColourStep& step : steps) {
            SCOPED_TRACE(int{step.colour});
            DoorSetColour(step.colour);
            EXPECT_EQ(TakeSent(), step.sent);
            EXPECT_EQ(ConAttr(), step.colour);
            EXPECT_EQ(DoorSession.StatusCode, StatusOk);
        }
    }
};

// 31 is background 1 with foreground 15, unchanged from the step before, so just 44 is sent. 142
// is 128 + 14, blinking yellow on black. Going on to 14 needs a leading 0 to stop the blink, and
// as that resets the colours too, the unchanged yellow is sent again.
TEST_F(DoorOutput, AnsiWorkedSequence)
{
    OpenRemote(1);
    ExpectColourSequence(
                         {
                             {15, Esc + "[1;37;40m"},
                             {31, Esc + "[44m"},
                             {142, Esc + "[1;33;40;5m"},
                             {14, Esc + "[0;1;33;40m"},
                             {7, Esc + "[0;40m"},
                         });
    EXPECT_EQ(DoorSession.LastForeground, 7);
    EXPECT_EQ(DoorSession.LastBackground, 0);
    EXPECT_FALSE(DoorSession.BlinkOn);
}

// Blinking starts above 128: 135 blinks, while 128 itself counts as background 8. Once blink is
// on, the next colour begins with a reset even if it blinks too, so the second 135 sends "0;" for
// the reset and "0;" again for grey.
TEST_F(DoorOutput, AnsiEdgeColours)
{
    OpenRemote(1);
    ExpectColourSequence(
                         {
                             {0, Esc + "[40m"},       // first colour 0: no foreground code
                             {128, Esc + "[m"},       // 128 is no blink; background 8 has no code
                             {15, Esc + "[1;37;40m"},
                             {128, Esc + "[0;30;m"},
                             {135, Esc + "[0;40;5m"}, // blinking grey
                             {135, Esc + "[0;0;40;5m"},
                             {7, Esc + "[0;0;40m"},
                         });
}

TEST_F(DoorOutput, AnsiColourTables)
{
    OpenRemote(1);
    const char* foreground[16] = {"0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;",
                                  "0;33;", "0;",    "1;30;", "1;34;", "1;32;", "1;36;",
                                  "1;31;", "1;35;", "1;33;", "1;37;"};
    // Starts at 1 and comes to 0 last, because a foreground equal to the previous one sends no
    // code and a new session begins at 0.
    for (int fg = 1; fg <= 16; ++fg) {
        DoorSetColour(static_cast<uint8_t>(fg % 16));
        EXPECT_EQ(TakeSent(), Esc + "[" + foreground[fg % 16] + "40m") << fg % 16;
    }
    const char* background[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
    for (int bg = 0; bg < 8; ++bg) {
        // The foreground stays 0 throughout, so the background code is all that is sent. The
        // highest value is 112, below the blinking range.
        DoorSetColour(static_cast<uint8_t>(bg * 16));
        EXPECT_EQ(TakeSent(), Esc + "[" + background[bg] + "m") << bg;
    }
}

// For a blinking colour the high bit is taken off and blink follows as its own command: 142 goes
// out as 0x0e and then 0x16 0x02. 128 is not treated as blinking, so it is sent whole as 0x80.
// Strings containing a zero byte need their length given.
TEST_F(DoorOutput, AvatarColours)
{
    OpenRemote(2);
    ExpectColourSequence(
                         {
                             {15, "\x16\x01\x0f"},
                             {15, "\x16\x01\x0f"},  // sent again, changed or not
                             {142, std::string("\x16\x01\x0e\x16\x02", 5)},
                             {14, "\x16\x01\x0e"},
                             {128, std::string("\x16\x01\x80", 3)},
                             {0, std::string("\x16\x01\x00", 3)},
                         });
}

TEST_F(DoorOutput, PlainTextSendsNoColour)
{
    OpenRemote(0);
    ConSetAttr(0x1E);
    DoorSetColour(12);
    EXPECT_EQ(TakeSent(), "");
    // With KeepLocalColour on, which is how the session starts, a colour the caller cannot be
    // shown leaves the local screen alone too.
    EXPECT_EQ(ConAttr(), 0x1E);
    EXPECT_EQ(DoorSession.StatusCode, StatusPlainText);

    DoorSession.KeepLocalColour = false;
    DoorSetColour(12);
    EXPECT_EQ(ConAttr(), 12);
    EXPECT_EQ(TakeSent(), "");

    DoorWrite("ok");
    // The status tells of the last call only; a plain write clears the code the colour left.
    EXPECT_EQ(DoorSession.StatusCode, StatusOk);
    EXPECT_EQ(TakeSent(), "ok");
}

// ANSI and AVATAR both take the row before the column, the reverse of the arguments. Modes 0 and 3
// send nothing and leave the local cursor where it was, but only mode 0 reports it in the status.
TEST_F(DoorOutput, GotoXYInEachMode)
{
    struct Case {
        uint8_t mode;
        std::string sent;
        int x, y;
        uint8_t status;
    } cases[] = {
        {0, "", 40, 10, StatusPlainText},
        {1, Esc + "[23;1H", 1, 23, StatusOk},
        {2, std::string("\x16\x08\x17\x01", 4), 1, 23, StatusOk},
        {3, "", 40, 10, StatusOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mode});
        SetUp();
        OpenRemote(c.mode);
        // Starts away from the target, so a cursor that did not move can be told from one that
        // did.
        ConGotoXY(40, 10);
        DoorGotoXY(1, 23);
        EXPECT_EQ(TakeSent(), c.sent);
        EXPECT_EQ(Screen.CursorX, c.x);
        EXPECT_EQ(Screen.CursorY, c.y);
        EXPECT_EQ(DoorSession.StatusCode, c.status);
    }
    OpenRemote(1);
    DoorGotoXY(80, 5);
    EXPECT_EQ(TakeSent(), Esc + "[5;80H");
}

// The local screen is cleared in every mode, even in mode 3 where the caller is sent nothing.
TEST_F(DoorOutput, ClearScreenInEachMode)
{
    const std::pair<uint8_t, std::string> cases[] = {
        {0, "\x0c"}, {1, Esc + "[2J" + Esc + "[H"}, {2, "\x0c"}, {3, ""},
    };
    for (const auto& [mode, sent] : cases) {
        SCOPED_TRACE(int{mode});
        SetUp();
        OpenRemote(mode);
        ConGotoXY(5, 7);
        ConWrite("junk");
        // Cleared cells take the current attribute, so it is set to a value that differs from the
        // default.
        ConSetAttr(0x1F);
        DoorClearScreen();
        EXPECT_EQ(TakeSent(), sent);
        EXPECT_EQ(RowText(7), std::string(80, ' '));
        EXPECT_EQ(AttrAt(5, 7), 0x1F);
        EXPECT_EQ(Screen.CursorX, 1);
        EXPECT_EQ(Screen.CursorY, 1);
        // The bar's row is left out of the clearing.
        EXPECT_EQ(RowText(25, 2, 11), "John Smith");
    }
}

TEST_F(DoorOutput, TextAndLineEndsGoBothWays)
{
    OpenRemote(1);
    ConSetAttr(0x0B);
    DoorWrite("Hi");
    EXPECT_EQ(TakeSent(), "Hi");
    EXPECT_EQ(RowText(1, 1, 2), "Hi");
    EXPECT_EQ(AttrAt(2, 1), 0x0B);

    DoorWrite("");
    EXPECT_EQ(TakeSent(), "");
    EXPECT_EQ(Screen.CursorX, 3);

    // The second argument is the number of line ends: two take the cursor from row 1 to row 3.
    // Zero or less writes the text alone.
    DoorWriteLn("", 2);
    EXPECT_EQ(TakeSent(), "\r\n\r\n");
    EXPECT_EQ(Screen.CursorX, 1);
    EXPECT_EQ(Screen.CursorY, 3);

    DoorWriteLn("x", 0);
    DoorWriteLn("y", -1);
    EXPECT_EQ(TakeSent(), "xy");
    EXPECT_EQ(Screen.CursorY, 3);
}

TEST_F(DoorOutput, EachSideCanBeSwitchedOff)
{
    OpenRemote(0);
    RemoteWriteLn("caller only", 1);
    EXPECT_EQ(TakeSent(), "caller only\r\n");
    EXPECT_EQ(RowText(1), std::string(80, ' '));
    EXPECT_EQ(Screen.CursorY, 1);
    // Local echo must be on again once the caller-only line is written, or later output would be
    // missing from the local screen.
    EXPECT_TRUE(DoorSession.LocalEcho);

    DoorSession.RemoteOutput = false;
    DoorWriteLn("local only", 1);
    EXPECT_EQ(TakeSent(), "");
    EXPECT_EQ(RowText(1, 1, 10), "local only");
}

TEST_F(DoorOutput, BellsSoundLocallyOnlyInALocalSession)
{
    OpenSession(1, 0, "A", "A", 600, 0, 25);
    DoorWrite("a\ab");
    EXPECT_EQ(Screen.Bells, 1);
    EXPECT_EQ(fakes->View.Beeps, 1);
    EXPECT_EQ(RowText(1, 1, 2), "ab");
    EXPECT_TRUE(fakes->Link.Calls.empty());

    // New fakes set the bell and beep counts back to zero for the remote half.
    SetUp();
    OpenRemote(0);
    DoorWrite("a\ab");
    // The caller gets the bell as a byte in the text. Locally it is neither sounded nor drawn, so
    // "ab" stays together.
    EXPECT_EQ(TakeSent(), "a\ab");
    EXPECT_EQ(Screen.Bells, 0);
    EXPECT_EQ(fakes->View.Beeps, 0);
    EXPECT_EQ(RowText(1, 1, 2), "ab");
}

TEST_F(DoorOutput, NothingHappensBeforeTheSessionOpens)
{
    // As ReadDropFile leaves things: a remote caller, link not yet opened.
    DoorSession.ComPort = 1;
    DoorSession.BaudRate = 2400;
    DoorSession.GraphicsMode = 1;
    // Direct console writes work without a session; this text shows that the refused clear really
    // left the screen alone.
    ConGotoXY(3, 4);
    ConWrite("keep");
    DoorWrite("x\a");
    DoorClearScreen();
    DoorGotoXY(1, 1);
    DoorSetColour(15);
    DoorWriteLn("y", 1);
    RemoteWriteLn("z", 1);
    EXPECT_TRUE(fakes->Link.Calls.empty());
    EXPECT_EQ(DoorSession.StatusCode, StatusNotOpen);
    EXPECT_EQ(RowText(4, 3, 6), "keep");
    // These are the cells right after "keep", where refused text would have landed.
    EXPECT_EQ(RowText(4, 7, 8), "  ");
    EXPECT_EQ(ConAttr(), 7);
    EXPECT_EQ(Screen.Bells, 0);
    EXPECT_EQ(RowText(25), std::string(80, ' '));
}

}  // namespace
