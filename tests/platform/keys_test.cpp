// Terminal keys as PC key values.
#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace {

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct KeyCase {
    const char* Name;
    int Code;
    bool IsKeyCode;
    bool AfterEsc;
    std::string Bytes;
};

TEST(KeysTest, TerminalKeysAsPcKeys)
{
    const KeyCase cases[] = {
        {"letter", 'a', false, false, "a"},
        {"capital", 'Z', false, false, "Z"},
        {"Enter", 13, false, false, "\r"},
        {"keypad Enter", KEY_ENTER, true, false, "\r"},
        {"Ctrl-J", 10, false, false, "\n"},
        {"Tab", 9, false, false, "\t"},
        {"Backspace as DEL", 127, false, false, "\b"},
        {"Backspace as Ctrl-H", 8, false, false, "\b"},
        {"Backspace key code", KEY_BACKSPACE, true, false, "\b"},
        {"Ctrl-C", 3, false, false, "\x03"},
        {"Ctrl-Z", 26, false, false, "\x1a"},
        {"Ctrl-@ is no lone 0", 0, false, false, Ext(3)},
        {"Up", KEY_UP, true, false, Ext(72)},
        {"Down", KEY_DOWN, true, false, Ext(80)},
        {"Left", KEY_LEFT, true, false, Ext(75)},
        {"Right", KEY_RIGHT, true, false, Ext(77)},
        {"Home", KEY_HOME, true, false, Ext(71)},
        {"End", KEY_END, true, false, Ext(79)},
        {"Home as Find", KEY_FIND, true, false, Ext(71)},
        {"End as Select", KEY_SELECT, true, false, Ext(79)},
        {"PgUp", KEY_PPAGE, true, false, Ext(73)},
        {"PgDn", KEY_NPAGE, true, false, Ext(81)},
        {"Ins", KEY_IC, true, false, Ext(82)},
        {"Del", KEY_DC, true, false, Ext(83)},
        {"F1", KEY_F(1), true, false, Ext(59)},
        {"F10", KEY_F(10), true, false, Ext(68)},
        {"F11", KEY_F(11), true, false, Ext(133)},
        {"F12", KEY_F(12), true, false, Ext(134)},
        {"Shift-Tab", KEY_BTAB, true, false, Ext(15)},
        {"unknown key code", KEY_F(30), true, false, ""},
        {"Alt-a", 'a', false, true, Ext(30)},
        {"Alt-Q", 'Q', false, true, Ext(16)},
        {"Alt-m", 'm', false, true, Ext(50)},
        {"Alt-z", 'z', false, true, Ext(44)},
        {"Esc then a digit", '1', false, true, "\x1b" "1"},
        {"Esc Esc", 27, false, true, "\x1b\x1b"},
        {"Esc before a cursor key", KEY_UP, true, true, Ext(72)},
        {"e acute", 0xE9, false, false, "\x82"},
        {"shade", 0x2591, false, false, "\xb0"},
        {"no glyph", 0x20AC, false, false, ""},
        {"C1 control", 0x85, false, false, ""},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(PcKeyBytes(c.Code, c.IsKeyCode, c.AfterEsc), c.Bytes) << c.Name;
}

TEST(KeysTest, EveryHighGlyphTypedGivesItsByte)
{
    for (int b = 128; b < 256; ++b)
        EXPECT_EQ(PcKeyBytes(static_cast<int>(Cp437ToUnicode(static_cast<uint8_t>(b))), false, false),
                  std::string(1, static_cast<char>(b)))
            << "byte " << b;
}

} // namespace
