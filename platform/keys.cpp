#include "platform/keys.h"

#include <cstdint>

#include "platform/cp437.h"

namespace {

std::string Extended(int scanCode)
{
    return std::string{'\0', static_cast<char>(scanCode)};
}

// Scan codes of the letter keys, a to z.
constexpr unsigned char LetterScanCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

// PC scan codes of the keys the sequences name.
enum Scan : uint8_t {
    Up = 72, Down = 80, Left = 75, Right = 77, Home = 71, End = 79, PgUp = 73, PgDn = 81,
    Ins = 82, Del = 83, Centre = 76, BackTab = 15,
    F1 = 59, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11 = 133, F12 = 134,
};

// A sequence ending in a letter (or Esc O and a letter): the final byte names
// the key. Char is for the keypad's keys in application mode, which type
// characters.
struct FinalKey {
    char Final;
    uint8_t ScanCode;
    char Char;
};

// xterm, VT220, PuTTY and the Linux console; rxvt's Shift-arrows in
// lower case.
constexpr FinalKey CsiKeys[] = {
    {'A', Up, 0}, {'B', Down, 0}, {'C', Right, 0}, {'D', Left, 0},
    {'H', Home, 0}, {'F', End, 0}, {'E', Centre, 0}, {'G', Centre, 0}, {'Z', BackTab, 0},
    {'P', F1, 0}, {'Q', F2, 0}, {'R', F3, 0}, {'S', F4, 0},
    {'a', Up, 0}, {'b', Down, 0}, {'c', Right, 0}, {'d', Left, 0},
};

// Cursor keys and F1-F4 in application mode; the keypad in application mode;
// rxvt's Ctrl-arrows in lower case.
constexpr FinalKey Ss3Keys[] = {
    {'A', Up, 0}, {'B', Down, 0}, {'C', Right, 0}, {'D', Left, 0},
    {'H', Home, 0}, {'F', End, 0}, {'E', Centre, 0},
    {'P', F1, 0}, {'Q', F2, 0}, {'R', F3, 0}, {'S', F4, 0},
    {'a', Up, 0}, {'b', Down, 0}, {'c', Right, 0}, {'d', Left, 0},
    {'M', 0, '\r'}, {'X', 0, '='}, {'j', 0, '*'}, {'k', 0, '+'}, {'l', 0, ','},
    {'m', 0, '-'}, {'n', 0, '.'}, {'o', 0, '/'},
    {'p', 0, '0'}, {'q', 0, '1'}, {'r', 0, '2'}, {'s', 0, '3'}, {'t', 0, '4'},
    {'u', 0, '5'}, {'v', 0, '6'}, {'w', 0, '7'}, {'x', 0, '8'}, {'y', 0, '9'},
};

constexpr FinalKey LinuxFunctionKeys[] = {
    {'A', F1, 0}, {'B', F2, 0}, {'C', F3, 0}, {'D', F4, 0}, {'E', F5, 0},
};

// Esc [ number ~ (rxvt also ends it in ^, @ or $ for Ctrl and Shift).
struct NumberKey {
    int Number;
    uint8_t ScanCode;
};

constexpr NumberKey CsiNumberKeys[] = {
    {1, Home}, {2, Ins}, {3, Del}, {4, End}, {5, PgUp}, {6, PgDn},
    {7, Home}, {8, End},  // rxvt
    {11, F1}, {12, F2}, {13, F3}, {14, F4}, {15, F5},
    {17, F6}, {18, F7}, {19, F8}, {20, F9}, {21, F10}, {23, F11}, {24, F12},
};

template <size_t N>
std::string FromFinal(const FinalKey (&table)[N], char final)
{
    for (const FinalKey& key : table)
        if (key.Final == final)
            return key.Char ? std::string(1, key.Char) : Extended(key.ScanCode);
    return {};
}

} // namespace

std::string PcCharacterKey(char32_t code, bool afterEsc)
{
    if (afterEsc) {
        if (code >= 'a' && code <= 'z')
            return Extended(LetterScanCodes[code - 'a']);
        if (code >= 'A' && code <= 'Z')
            return Extended(LetterScanCodes[code - 'A']);
        // A character without a glyph leaves the Esc alone.
        std::string key = PcCharacterKey(code, false);
        key.insert(key.begin(), '\x1b');
        return key;
    }
    if (code == 0)
        return Extended(3);  // Ctrl-@, as the PC gives it
    if (code == 127)
        return "\b";
    int byte = UnicodeToCp437(code);
    if (byte < 0)
        return {};
    return std::string(1, static_cast<char>(byte));
}

std::string PcSequenceKey(SequenceKind kind, int number, char final)
{
    switch (kind) {
    case SequenceKind::Ss3:
        return FromFinal(Ss3Keys, final);
    case SequenceKind::LinuxFunction:
        return FromFinal(LinuxFunctionKeys, final);
    case SequenceKind::Csi:
        break;
    }
    if (final == '~' || final == '^' || final == '@' || final == '$') {
        for (const NumberKey& key : CsiNumberKeys)
            if (key.Number == number)
                return Extended(key.ScanCode);
        return {};
    }
    return FromFinal(CsiKeys, final);
}
