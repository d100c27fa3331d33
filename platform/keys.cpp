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

// The PC's Alt codes of the keys that type no letter, on the US layout the
// scan codes name. With Alt down the PC gives the same code whether Shift is
// down or not, so a shifted character has its key's code. Alt with "]" would
// be 0 and 27, which every reader of keys takes for Esc: it has no entry.
struct AltKey {
    char32_t Char;
    uint8_t ScanCode;
};

constexpr AltKey AltKeys[] = {
    {'1', 120}, {'!', 120}, {'2', 121}, {'@', 121}, {'3', 122}, {'#', 122},
    {'4', 123}, {'$', 123}, {'5', 124}, {'%', 124}, {'6', 125}, {'^', 125},
    {'7', 126}, {'&', 126}, {'8', 127}, {'*', 127}, {'9', 128}, {'(', 128},
    {'0', 129}, {')', 129}, {'-', 130}, {'_', 130}, {'=', 131}, {'+', 131},
    {'[', 26}, {'{', 26}, {';', 39}, {':', 39}, {'\'', 40}, {'"', 40},
    {'`', 41}, {'~', 41}, {'\\', 43}, {'|', 43}, {',', 51}, {'<', 51},
    {'.', 52}, {'>', 52}, {'/', 53}, {'?', 53},
    {27, 1}, {'\b', 14}, {127, 14}, {'\t', 165}, {'\r', 28},
};

// Extended keys and their codes with Alt.
struct AltExtended {
    uint8_t ScanCode;
    uint8_t AltCode;
};

constexpr AltExtended AltExtendedKeys[] = {
    {Up, 152}, {Down, 160}, {Left, 155}, {Right, 157}, {Home, 151}, {End, 159},
    {PgUp, 153}, {PgDn, 161}, {Ins, 162}, {Del, 163},
    {F1, 104}, {F2, 105}, {F3, 106}, {F4, 107}, {F5, 108}, {F6, 109}, {F7, 110},
    {F8, 111}, {F9, 112}, {F10, 113}, {F11, 139}, {F12, 140},
};

// The key with Alt: an extended key's Alt code; nothing for a key the PC
// gives no Alt code for (the keypad's characters, its centre, Shift-Tab).
std::string WithAlt(const std::string& key)
{
    if (key.size() == 2 && key[0] == '\0')
        for (const AltExtended& k : AltExtendedKeys)
            if (k.ScanCode == static_cast<uint8_t>(key[1]))
                return Extended(k.AltCode);
    return {};
}

} // namespace

std::string PcCharacterKey(char32_t code, bool alt)
{
    if (alt) {
        if (code >= 'a' && code <= 'z')
            return Extended(LetterScanCodes[code - 'a']);
        if (code >= 'A' && code <= 'Z')
            return Extended(LetterScanCodes[code - 'A']);
        if (code == ' ')
            return " ";  // the PC gives Alt with Space as a space
        for (const AltKey& key : AltKeys)
            if (key.Char == code)
                return Extended(key.ScanCode);
        return {};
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

std::string PcSequenceKey(SequenceKind kind, int number, char final, bool alt)
{
    std::string key;
    switch (kind) {
    case SequenceKind::Ss3:
        key = FromFinal(Ss3Keys, final);
        break;
    case SequenceKind::LinuxFunction:
        key = FromFinal(LinuxFunctionKeys, final);
        break;
    case SequenceKind::Csi:
        if (final == '~' || final == '^' || final == '@' || final == '$') {
            for (const NumberKey& k : CsiNumberKeys)
                if (k.Number == number)
                    key = Extended(k.ScanCode);
        } else {
            key = FromFinal(CsiKeys, final);
        }
        break;
    }
    return alt ? WithAlt(key) : key;
}
