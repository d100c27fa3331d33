// The terminal's compiled description, read once from the file the terminal
// library would load for it, so that the colours can be known before the
// terminal is taken over and every later load of the library can be handed
// the same bytes instead of reading the file again. Found as the library
// finds it: $TERMINFO, $HOME/.terminfo, each of $TERMINFO_DIRS (an empty one
// is the system's default), then the system's own places, each with the
// name's first letter as the folder. Where the search cannot be made as the
// library makes it (a place that is a file, which may be a hashed database;
// a description given in $TERMINFO itself) or the file cannot be read or
// understood, nothing is found, and the library is left to do it all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the search is told by the environment.
struct TerminfoEnvironment {
    std::optional<std::string> Terminfo;  // $TERMINFO
    std::optional<std::string> Home;      // $HOME
    std::optional<std::string> Dirs;      // $TERMINFO_DIRS
    // False in a program run with raised privileges: the library then
    // ignores the three variables, and so does the search.
    bool VariablesHonoured = true;
};

TerminfoEnvironment CurrentTerminfoEnvironment();

// The places searched, in order; empty when the search is left to the
// library (the description is in $TERMINFO itself).
std::vector<std::string> TerminfoPlaces(const TerminfoEnvironment& environment);

struct TerminfoDescription {
    std::string Path;   // the file it was read from
    std::string Bytes;  // the compiled description, as read
    // -1 where the description has none.
    int Colours = -1;
    int Pairs = -1;
};

// The largest compiled description the library takes.
inline constexpr size_t TerminfoMaxSize = 32768;

// Reads the numbers from a compiled description (16-bit or 32-bit numbers)
// that answers to the name; false when the bytes are not one, it does not,
// or it is of a generic type (which the library may refuse).
bool ParseTerminfo(std::string_view bytes, std::string_view name, TerminfoDescription& out);

// Finds, reads and parses the description of the named terminal; false
// when that is left to the library.
bool ReadTerminfo(std::string_view name, const TerminfoEnvironment& environment,
                  TerminfoDescription& out);

// A compiled description as the TERMINFO variable may give it to the
// library: "hex:" and the bytes.
std::string TerminfoHex(std::string_view bytes);
