/*
 * Builds a compiled terminfo entry from three small tables and returns it through TerminfoHex. A
 * capability's index in the curses library's own name arrays is its slot in the entry, so flags,
 * numbers and string offsets are first collected in vectors. Only then are the lengths known that
 * the header, written first, must state. A capability the library does not list is left out.
 */
#include "platform/plain_terminal.h"

#include <cstdint>
#include <cstring>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/terminfo_file.h"

namespace {

struct StringCapability {
    const char* Name;
    const char* Value;
};

const char* const Flags[] = {"am", "xenl", "msgr"};

struct NumberCapability {
    const char* Name;
    int Value;
};

const NumberCapability Numbers[] = {
    {"cols", 80}, {"lines", 24}, {"it", 8}, {"colors", 8}, {"pairs", 64},
};

// Values are terminfo templates, expanded by the library. In cup, %i makes the zero-based row and
// column one-based, so 0, 0 becomes Esc [1;1H; setaf with colour 1 becomes Esc [31m.
const StringCapability Strings[] = {
    {"bel", "\007"},
    {"cr", "\r"},
    {"ht", "\t"},
    {"ind", "\n"},
    {"cud1", "\n"},
    {"cub1", "\b"},
    {"cuf1", "\033[C"},
    {"cuu1", "\033[A"},
    {"cup", "\033[%i%p1%d;%p2%dH"},
    {"home", "\033[H"},
    {"clear", "\033[H\033[J"},
    {"ed", "\033[J"},
    {"el", "\033[K"},
    {"sgr0", "\033[m"},
    {"bold", "\033[1m"},
    {"blink", "\033[5m"},
    {"rev", "\033[7m"},
    {"setaf", "\033[3%p1%dm"},
    {"setab", "\033[4%p1%dm"},
    {"op", "\033[39;49m"},
};

// The place of a capability in the library's own order, which the compiled
// form follows; -1 when the library does not have it.
int IndexOf(NCURSES_CONST char* const* names, const char* name)
{
    // The library's name arrays end in a null pointer, not at a known length.
    for (int i = 0; names[i]; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

// Low byte first, whatever the host's byte order. A -1 becomes FF FF, which the format reads as an
// absent capability.
void PutShort(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

} // namespace

std::string PlainTerminalDescription()
{
    std::vector<int8_t> flags;
    for (const char* name : Flags) {
        int i = IndexOf(boolnames, name);
        if (i < 0)
            continue;
        // Grows only as far as the highest slot used; the gaps are 0, a flag that is not set.
        if (flags.size() <= static_cast<size_t>(i))
            flags.resize(static_cast<size_t>(i) + 1, 0);
        flags[static_cast<size_t>(i)] = 1;
    }
    std::vector<int> numbers;
    for (const NumberCapability& n : Numbers) {
        int i = IndexOf(numnames, n.Name);
        if (i < 0)
            continue;
        // Here the gaps must be -1 for absent, since 0 would be a real value.
        if (numbers.size() <= static_cast<size_t>(i))
            numbers.resize(static_cast<size_t>(i) + 1, -1);
        numbers[static_cast<size_t>(i)] = n.Value;
    }
    std::vector<int> offsets;
    std::string table;
    for (const StringCapability& s : Strings) {
        int i = IndexOf(strnames, s.Name);
        if (i < 0)
            continue;
        if (offsets.size() <= static_cast<size_t>(i))
            offsets.resize(static_cast<size_t>(i) + 1, -1);
        // Counted from the start of the string table. If bel is stored at 0, cr follows at 2,
        // after one character and its NUL. Table order need not match slot order.
        offsets[static_cast<size_t>(i)] = static_cast<int>(table.size());
        table += s.Value;
        // Appending a C string leaves out its terminator, but the reader finds each string's end
        // by it.
        table += '\0';
    }
    std::string names = std::string(PlainTerminalName) + "|plain ANSI terminal";

    // The compiled form: a header of six little-endian shorts, the names,
    // the flags, the numbers on an even offset, the string offsets, the
    // strings.
    std::vector<uint8_t> out;
    // Octal: the magic number of the format with 16-bit numbers, written as 1A 01.
    PutShort(out, 0432);
    // The extra one counts the NUL pushed after the names.
    PutShort(out, static_cast<int>(names.size() + 1));
    PutShort(out, static_cast<int>(flags.size()));
    PutShort(out, static_cast<int>(numbers.size()));
    PutShort(out, static_cast<int>(offsets.size()));
    PutShort(out, static_cast<int>(table.size()));
    out.insert(out.end(), names.begin(), names.end());
    out.push_back(0);
    out.insert(out.end(), flags.begin(), flags.end());
    // The header is 12 bytes, so only names and flags decide whether the numbers start on an even
    // offset. The names take 35 bytes with their NUL, so an even count of flags needs the padding
    // byte.
    if ((names.size() + 1 + flags.size()) % 2 != 0)
        out.push_back(0);
    for (int n : numbers)
        PutShort(out, n);
    for (int o : offsets)
        PutShort(out, o);
    out.insert(out.end(), table.begin(), table.end());

    // The length is passed explicitly because the bytes contain NULs.
    return TerminfoHex(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}
