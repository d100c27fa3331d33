#include "platform/keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/cp437.h"

namespace {

std::string Extended(int scanCode)
{
    return std::string{'\0', static_cast<char>(scanCode)};
}

int FunctionKeyScanCode(int code)
{
    if (code >= KEY_F(1) && code <= KEY_F(10))
        return 59 + (code - KEY_F(1));
    if (code == KEY_F(11))
        return 133;
    if (code == KEY_F(12))
        return 134;
    return -1;
}

int KeyCodeScanCode(int code)
{
    switch (code) {
    case KEY_UP: return 72;
    case KEY_DOWN: return 80;
    case KEY_LEFT: return 75;
    case KEY_RIGHT: return 77;
    case KEY_HOME: case KEY_FIND: case KEY_A1: return 71;
    case KEY_END: case KEY_SELECT: case KEY_C1: return 79;
    case KEY_PPAGE: case KEY_A3: return 73;
    case KEY_NPAGE: case KEY_C3: return 81;
    case KEY_B2: return 76;
    case KEY_IC: return 82;
    case KEY_DC: return 83;
    case KEY_BTAB: return 15;
    default: return FunctionKeyScanCode(code);
    }
}

// Scan codes of the letter keys, a to z.
constexpr unsigned char LetterScanCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

std::string CharacterKey(int code)
{
    if (code == 0)
        return Extended(3);  // Ctrl-@, as the PC gives it
    if (code == 127)
        return "\b";
    int byte = code < 0 ? -1 : UnicodeToCp437(static_cast<char32_t>(code));
    if (byte < 0)
        return {};
    return std::string(1, static_cast<char>(byte));
}

} // namespace

std::string PcKeyBytes(int code, bool isKeyCode, bool afterEsc)
{
    if (isKeyCode) {
        if (code == KEY_BACKSPACE)
            return "\b";
        if (code == KEY_ENTER)
            return "\r";
        int scan = KeyCodeScanCode(code);
        return scan < 0 ? std::string{} : Extended(scan);
    }
    if (afterEsc) {
        if (code >= 'a' && code <= 'z')
            return Extended(LetterScanCodes[code - 'a']);
        if (code >= 'A' && code <= 'Z')
            return Extended(LetterScanCodes[code - 'A']);
        std::string key = CharacterKey(code);
        return key.empty() ? "\x1b" : "\x1b" + key;
    }
    return CharacterKey(code);
}
