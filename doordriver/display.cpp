// Display files: the file for the caller's terminal is sent unchanged, piece
// by piece, and its ANSI or AVATAR codes are drawn on the local screen.
#include "doordriver/display.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "doordriver/localscreen.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/statusbar.h"
#include "platform/numbers.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_files.h"

namespace {

constexpr size_t PieceCapacity = ShortCapacity;
// A full coded piece is cut so that a code that starts in its last 56
// characters moves whole to the next piece.
constexpr size_t KeptWhole = 199;

constexpr uint8_t Esc = 27;
constexpr uint8_t AvatarCommand = 22;  // Ctrl-V
constexpr uint8_t AvatarRepeat = 25;   // Ctrl-Y
constexpr uint8_t FormFeed = 12;

struct Candidate {
    const char* Extension;
    uint8_t Kind;
};

bool IsIntroducer(const std::string& text, size_t at, uint8_t kind)
{
    uint8_t c = static_cast<uint8_t>(text[at]);
    bool last = at + 1 == text.size();
    if (kind == GraphicsAnsi && c == Esc)
        return last || text[at + 1] == '[';
    if (kind == GraphicsAvatar && c == AvatarCommand) {
        if (last)
            return true;
        uint8_t command = static_cast<uint8_t>(text[at + 1]);
        return command >= 1 && command <= 8;
    }
    return false;
}

// Cuts a full ANSI or AVATAR piece before the first code that begins in its
// tail; returns what goes on into the next piece.
std::string CutBeforeCode(std::string& piece, uint8_t kind)
{
    std::string tail = piece.substr(KeptWhole);
    piece.erase(KeptWhole);
    for (size_t i = 0; i < tail.size(); ++i) {
        if (IsIntroducer(tail, i, kind)) {
            piece += tail.substr(0, i);
            return tail.substr(i);
        }
    }
    piece += tail;
    return {};
}

bool EndsLine(const std::string& piece)
{
    size_t n = piece.size();
    if (n < 2)
        return false;
    char a = piece[n - 2], b = piece[n - 1];
    return (a == '\r' && b == '\n') || (a == '\n' && b == '\r');
}

void HandOn(const std::string& piece, int16_t lineEnds, uint8_t kind)
{
    switch (kind) {
    case GraphicsPlain:
        DoorWriteLn(piece, lineEnds);
        break;
    case GraphicsAnsi:
        WriteAnsiPiece(piece, lineEnds);
        break;
    case GraphicsAvatar:
        WriteAvatarPiece(piece, lineEnds);
        break;
    case GraphicsRip:
        WriteRipPiece(piece, lineEnds);
        break;
    default:
        break;
    }
}

void LocalLineEnds(int16_t lineEnds)
{
    if (!DoorSession.LocalEcho)
        return;
    for (int16_t i = 0; i < lineEnds; ++i)
        ConWriteLn();
}

// ---- local drawing of ANSI codes

void AnsiCursorTo(const std::string& params)
{
    if (params.empty()) {
        ConGotoXY(1, 1);
        return;
    }
    size_t semi = params.find(';');
    if (semi == std::string::npos) {
        ConGotoXY(1, TextNumber(params));
        return;
    }
    // A second ';' leaves the column no number, so the cursor stays.
    int32_t row = TextNumber(params.substr(0, semi));
    int32_t column = TextNumber(params.substr(semi + 1));
    ConGotoXY(column, row == 0 ? 1 : row);
}

void AnsiCursorBy(const std::string& params, char direction)
{
    int32_t n = TextNumber(params);
    if (n == 0)
        n = 1;
    MoveCursorBy(static_cast<uint8_t>(n), direction);
}

void AnsiColour(const std::string& params)
{
    DoorSessionRecord& s = DoorSession;
    // Bold and blink are kept as flags and put back on top, so the bits are
    // taken off and set rather than counted, which keeps the fields apart.
    uint8_t attr = ConAttr();
    if (s.BlinkOn)
        attr &= 0x7F;
    if (s.BoldOn)
        attr &= static_cast<uint8_t>(~0x08);
    uint8_t foreground = attr & 0x0F;
    uint8_t background = attr >> 4;
    size_t from = 0;
    for (;;) {
        size_t semi = params.find(';', from);
        std::string part = params.substr(from, semi == std::string::npos ? std::string::npos
                                                                          : semi - from);
        ApplyAnsiAttribute(static_cast<uint8_t>(TextNumber(part)), foreground, background);
        if (semi == std::string::npos)
            break;
        from = semi + 1;
    }
    uint8_t result = static_cast<uint8_t>((background << 4) | foreground);
    if (s.BoldOn)
        result |= 0x08;
    if (s.BlinkOn)
        result |= 0x80;
    ConSetAttr(result);
}

void AnsiCode(char letter, const std::string& params)
{
    DoorSessionRecord& s = DoorSession;
    switch (letter) {
    case 'H':
    case 'f':
        AnsiCursorTo(params);
        break;
    case 'A':
        AnsiCursorBy(params, 'U');
        break;
    case 'B':
        AnsiCursorBy(params, 'D');
        break;
    case 'C':
        AnsiCursorBy(params, 'R');
        break;
    case 'D':
        AnsiCursorBy(params, 'L');
        break;
    case 'J':
        ConClrScr();
        break;
    case 'K':
        ConClrEol();
        break;
    case 'm':
        AnsiColour(params);
        break;
    case 's':
        s.SavedCursorX = static_cast<uint8_t>(ConWhereX());
        s.SavedCursorY = static_cast<uint8_t>(ConWhereY());
        break;
    case 'u':
        ConGotoXY(s.SavedCursorX, s.SavedCursorY);
        break;
    default:
        break;
    }
}

void DrawAnsiLocally(const std::string& piece)
{
    static const char Finals[] = "ABCDHJKfmsu";
    size_t i = 0;
    while (i < piece.size()) {
        if (static_cast<uint8_t>(piece[i]) == Esc && i + 1 < piece.size() && piece[i + 1] == '[') {
            size_t j = i + 2;
            std::string collected;
            bool complete = false;
            while (j < piece.size()) {
                char c = piece[j++];
                collected += c;
                if (std::strchr(Finals, c) != nullptr && c != '\0') {
                    complete = true;
                    break;
                }
            }
            if (complete) {
                char letter = collected.back();
                collected.pop_back();
                AnsiCode(letter, collected);
            } else {
                ConWrite(piece.substr(i));
            }
            i = j;
        } else {
            ConWriteChar(static_cast<uint8_t>(piece[i]));
            ++i;
        }
    }
}

// ---- local drawing of AVATAR codes

void DrawAvatarLocally(const std::string& piece)
{
    DoorSessionRecord& s = DoorSession;
    size_t n = piece.size();
    auto at = [&](size_t k) { return static_cast<uint8_t>(piece[k]); };
    size_t i = 0;
    while (i < n) {
        uint8_t c = at(i);
        if (c == FormFeed) {
            ConSetAttr(3);
            ConClrScr();
            ++i;
        } else if (c == AvatarCommand && i + 1 < n) {
            uint8_t command = at(i + 1);
            i += 2;
            switch (command) {
            case 1:
                // A command whose argument was cut off is dropped.
                if (i < n)
                    ConSetAttr(at(i++));
                break;
            case 2:
                s.BlinkOn = true;
                if (ConAttr() < 128)
                    ConSetAttr(static_cast<uint8_t>(ConAttr() + 128));
                break;
            case 3:
                MoveCursorBy(1, 'U');
                break;
            case 4:
                MoveCursorBy(1, 'D');
                break;
            case 5:
                MoveCursorBy(1, 'L');
                break;
            case 6:
                MoveCursorBy(1, 'R');
                break;
            case 7:
                ConClrEol();
                break;
            case 8:
                if (i + 1 < n)
                    ConGotoXY(at(i + 1), at(i));
                i = std::min(i + 2, n);
                break;
            default:
                ConWriteChar(AvatarCommand);
                ConWriteChar(command);
                break;
            }
        } else if (c == AvatarRepeat && i + 2 < n) {
            ConWrite(Replicate(std::string(1, piece[i + 1]), at(i + 2)));
            i += 3;
        } else {
            // Every other character is drawn as it is, a repeat cut off from
            // its character and count at the end of a piece included.
            ConWriteChar(c);
            ++i;
        }
    }
}

// A piece in the codes of one graphics mode goes to the caller unchanged and
// is drawn on the local screen, in that mode only. In a refused mode
// StatusCode says plain text; in any other the piece is dropped quietly.
void WriteCodedPiece(const std::string& piece, int16_t lineEnds, uint8_t mode,
                     std::initializer_list<uint8_t> refused,
                     void (*drawLocally)(const std::string&))
{
    if (!SessionReady())
        return;
    if (DoorSession.GraphicsMode != mode) {
        if (std::find(refused.begin(), refused.end(), DoorSession.GraphicsMode) != refused.end())
            DoorSession.StatusCode = StatusPlainText;
        return;
    }
    if (DoorSession.LocalEcho)
        drawLocally(piece);
    RemoteWriteLn(piece, lineEnds);
    LocalLineEnds(lineEnds);
}

// The next character of the file; false at its end. Ctrl-Z ends a text
// file, so what follows it (a SAUCE record, say) is not sent.
bool ReadNext(TextFile& file, uint8_t& c)
{
    if (TextEof(file))
        return false;
    c = TextReadChar(file);
    return true;
}

} // namespace

void ApplyAnsiAttribute(uint8_t number, uint8_t& foreground, uint8_t& background)
{
    static const uint8_t PcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    DoorSessionRecord& s = DoorSession;
    switch (number) {
    case 0:
        foreground = 7;
        background = 0;
        s.BoldOn = false;
        s.BlinkOn = false;
        break;
    case 1:
        s.BoldOn = true;
        break;
    case 4:
        foreground = 4;
        break;
    case 5:
        s.BlinkOn = true;
        break;
    case 7:
        foreground = 0;
        background = 7;
        s.BoldOn = false;
        s.BlinkOn = false;
        break;
    case 8:
        foreground = 0;
        background = 0;
        s.BoldOn = false;
        s.BlinkOn = false;
        break;
    default:
        if (number >= 30 && number <= 37)
            foreground = PcColour[number - 30];
        else if (number >= 40 && number <= 47)
            background = PcColour[number - 40];
        break;
    }
}

void WriteAnsiPiece(const std::string& piece, int16_t lineEnds)
{
    // Not refused for a RIP caller: ShowFile falls back to the .ANS file for
    // one, and that file is read and dropped.
    WriteCodedPiece(piece, lineEnds, GraphicsAnsi, {GraphicsPlain, GraphicsAvatar},
                    DrawAnsiLocally);
}

void WriteAvatarPiece(const std::string& piece, int16_t lineEnds)
{
    WriteCodedPiece(piece, lineEnds, GraphicsAvatar, {GraphicsPlain, GraphicsAnsi, GraphicsRip},
                    DrawAvatarLocally);
}

// A RIP screen is neither drawn locally nor sent: the door speaks no RIP.
void WriteRipPiece(const std::string&, int16_t) {}

void ShowFileAs(const std::string& fileName, uint8_t kind)
{
    if (!SessionReady())
        return;
    // Display files are only read; no sharing mode exists to set or restore.
    int64_t size = FileSizeOf(fileName);
    TextFile file;
    if (size < 0 || TextOpenRead(file, fileName) != 0) {
        DoorSession.StatusCode = StatusFileNotOpened;
        return;
    }
    DoorSession.StatusCode = StatusOk;

    int64_t read = 0;
    std::string carry;
    while (read < size || !carry.empty()) {
        std::string piece = std::move(carry);
        carry.clear();
        bool ended = false;
        while (read < size && !ended && piece.size() < PieceCapacity) {
            uint8_t c = 0;
            if (!ReadNext(file, c)) {
                read = size;
                break;
            }
            ++read;
            piece += static_cast<char>(c);
            ended = EndsLine(piece);
            // The two bytes after Ctrl-V Ctrl-H are a row and a column, not a
            // line end.
            if (kind == GraphicsAvatar && piece.size() >= 4 &&
                static_cast<uint8_t>(piece[piece.size() - 4]) == AvatarCommand)
                ended = false;
        }
        if (ended)
            piece.erase(piece.size() - 2);
        if (piece.size() == PieceCapacity && (kind == GraphicsAnsi || kind == GraphicsAvatar))
            carry = CutBeforeCode(piece, kind);
        if (DoorHooks.LineFilter)
            piece = CutText(DoorHooks.LineFilter(piece), PieceCapacity);
        HandOn(piece, ended ? 1 : 0, kind);
    }
    TextClose(file);
}

void ShowFile(std::string baseName)
{
    static const Candidate Plain[] = {{".ASC", GraphicsPlain}, {".MSG", GraphicsPlain}};
    static const Candidate Ansi[] = {
        {".ANS", GraphicsAnsi}, {".ASC", GraphicsPlain}, {".MSG", GraphicsPlain}};
    static const Candidate Avatar[] = {
        {".AVT", GraphicsAvatar}, {".ASC", GraphicsPlain}, {".MSG", GraphicsPlain}};
    static const Candidate Rip[] = {{".RIP", GraphicsRip},
                                    {".ANS", GraphicsAnsi},
                                    {".ASC", GraphicsPlain},
                                    {".MSG", GraphicsPlain}};

    // Any extension goes; a dot in a directory name is not one.
    size_t nameStart = baseName.find_last_of("\\/");
    size_t dot = baseName.find('.', nameStart == std::string::npos ? 0 : nameStart + 1);
    if (dot != std::string::npos)
        baseName.erase(dot);

    const Candidate* list = nullptr;
    size_t count = 0;
    switch (DoorSession.GraphicsMode) {
    case GraphicsPlain:
        list = Plain, count = std::size(Plain);
        break;
    case GraphicsAnsi:
        list = Ansi, count = std::size(Ansi);
        break;
    case GraphicsAvatar:
        list = Avatar, count = std::size(Avatar);
        break;
    case GraphicsRip:
        list = Rip, count = std::size(Rip);
        break;
    default:
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && DoorSession.StatusCode != StatusFileNotOpened)
            break;
        ShowFileAs(baseName + list[i].Extension, list[i].Kind);
    }
}
