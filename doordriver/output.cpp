/*
 * Sends text, cursor moves, colours and screen clears to the local screen and the caller together.
 * Characters pass through DoorWrite, which feeds both sides. Control codes are built for the
 * current GraphicsMode and go through RemoteWriteLn, which mutes the local echo so that only the
 * caller gets them, while Con calls do the same work locally. The colour writers leave BlinkOn and
 * LastForeground in DoorSession, and the next ANSI colour change depends on both.
 */
#include "doordriver/output.h"

#include "doordriver/session.h"
#include "doordriver/statusbar.h"
#include "platform/interfaces.h"
#include "platform/numbers.h"
#include "platform/screen.h"

namespace {

constexpr char Esc = 27;

bool RemoteSide() { return DoorSession.RemoteOutput && DoorSession.BaudRate != 0; }

[[gnu::hot]] void SendToCaller(uint8_t ch)
{
    if (RemoteSide())
        Link->Transmit(FossilPort(), ch);
}

// Indexed by the low four bits of a text attribute, whose blue is 1 where ANSI has 4. The leading
// 0 clears the bold left by a bright colour, and with it the background and blink.
const char* const AnsiForeground[16] = {
    "0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;", "0;33;", "0;",
    "1;30;", "1;34;", "1;32;", "1;36;", "1;31;", "1;35;", "1;33;", "1;37;",
};
const char* const AnsiBackground[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

// Splits off the blink bit. Exactly 128 is not taken as blinking: it stays a
// (codeless) background of 8.
uint8_t TakeBlink(uint8_t colour)
{
    DoorSession.BlinkOn = false;
    if (colour > 128) {
        DoorSession.BlinkOn = true;
        colour = static_cast<uint8_t>(colour - 128);
    }
    return colour;
}

void NoteColourSent(uint8_t colour, uint8_t passed)
{
    DoorSession.LastForeground =
        static_cast<uint8_t>(colour % 16 + (DoorSession.BlinkOn ? 128 : 0));
    DoorSession.LastBackground = static_cast<uint8_t>(colour / 16);
    ConSetAttr(passed);
}

void SetAnsiColour(uint8_t passed)
{
    std::string code{Esc, '['};
    // This still sees the previous colour's blink, so it has to run before TakeBlink overwrites
    // BlinkOn. The reset loses the foreground too, but a blinking one was stored with 128 added,
    // so it differs from fg and is sent again: after 158, a 30 gives ESC[0;1;33;44m.
    if (DoorSession.BlinkOn)
        code += "0;";
    const uint8_t colour = TakeBlink(passed);
    const uint8_t fg = colour % 16;
    const uint8_t bg = colour / 16;
    // An unchanged foreground is not repeated: the per-character colour
    // writers would otherwise triple the traffic.
    if (DoorSession.LastForeground != fg)
        code += AnsiForeground[fg];
    // Sent even when unchanged, because the foreground's 0 may just have reset it.
    if (bg < 8)
        code += AnsiBackground[bg];
    if (DoorSession.BlinkOn)
        code += ";5";
    code += 'm';
    RemoteWriteLn(code, 0);
    NoteColourSent(colour, passed);
}

void SetAvatarColour(uint8_t passed)
{
    const uint8_t colour = TakeBlink(passed);
    RemoteWriteLn(std::string{22, 1, static_cast<char>(colour)}, 0);
    if (DoorSession.BlinkOn)
        RemoteWriteLn(std::string{22, 2}, 0);
    NoteColourSent(colour, passed);
}

}  // namespace

[[gnu::hot]] void DoorWrite(const std::string& text)
{
    if (!SessionReady())
        return;
    for (char c : text) {
        const uint8_t ch = static_cast<uint8_t>(c);
        // With LocalBells off a bell is silent here but still goes to the caller.
        if (DoorSession.LocalEcho && (ch != 7 || DoorSession.LocalBells))
            ConWriteChar(ch);
        SendToCaller(ch);
    }
}

void DoorWriteLn(const std::string& text, int16_t lineEnds)
{
    DoorWrite(text);
    // Unlike the text, the local line ends do not wait for SessionReady.
    for (int i = 0; i < lineEnds; ++i) {
        if (DoorSession.LocalEcho)
            ConWriteLn();
        // Nothing goes down a link that has not been opened yet.
        if (DoorSession.Initialised) {
            SendToCaller(13);
            SendToCaller(10);
        }
    }
}

void RemoteWriteLn(const std::string& text, int16_t lineEnds)
{
    const bool echo = DoorSession.LocalEcho;
    DoorSession.LocalEcho = false;
    DoorWriteLn(text, lineEnds);
    DoorSession.LocalEcho = echo;
}

void DoorClearScreen()
{
    if (!SessionReady())
        return;
    ConClrScr();
    switch (DoorSession.GraphicsMode) {
    case GraphicsPlain:
    case GraphicsAvatar:
        RemoteWriteLn(std::string(1, 12), 0);
        break;
    case GraphicsAnsi:
        // Only an ANSI.SYS terminal homes the cursor on ESC [2J; xterm, PuTTY
        // and VT100-style terminals need ESC [H as well.
        RemoteWriteLn(std::string{Esc, '[', '2', 'J', Esc, '[', 'H'}, 0);
        break;
    default:
        break;
    }
}

void DoorGotoXY(uint8_t column, uint8_t row)
{
    if (!SessionReady())
        return;
    switch (DoorSession.GraphicsMode) {
    case GraphicsPlain:
        DoorSession.StatusCode = StatusPlainText;
        break;
    case GraphicsAnsi:
        // Row goes before column: column 10, row 5 sends ESC[5;10H.
        RemoteWriteLn(std::string{Esc, '['} + NumberText(row) + ";" + NumberText(column) + "H", 0);
        ConGotoXY(column, row);
        break;
    case GraphicsAvatar:
        RemoteWriteLn(std::string{22, 8, static_cast<char>(row), static_cast<char>(column)}, 0);
        ConGotoXY(column, row);
        break;
    default:
        break;
    }
}

void DoorSetColour(uint8_t colour)
{
    if (!SessionReady())
        return;
    switch (DoorSession.GraphicsMode) {
    case GraphicsPlain:
        // Nothing is sent in plain mode; the status is set whether or not the local colour
        // changes.
        if (!DoorSession.KeepLocalColour)
            ConSetAttr(colour);
        DoorSession.StatusCode = StatusPlainText;
        break;
    case GraphicsAnsi:
        SetAnsiColour(colour);
        break;
    case GraphicsAvatar:
        SetAvatarColour(colour);
        break;
    default:
        break;
    }
}

void DoorTextColour(uint8_t colour) { DoorSetColour(colour); }
