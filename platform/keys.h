// Terminal keys as PC keys: the one or two key values a PC keyboard gives for
// a typed character or for a terminal's key sequence. An extended key is 0
// followed by its scan code; an empty result is a key the PC has no value for.
#pragma once

#include <string>

// A typed character (a Unicode code point). alt: it came right behind an
// Esc, which is how a terminal sends Alt with a key: the result is the PC's
// Alt code for that key, or empty where the PC has none. Never Esc.
std::string PcCharacterKey(char32_t code, bool alt);

// The kinds of key sequence a terminal sends.
enum class SequenceKind {
    Csi,          // Esc [ parameters final
    Ss3,          // Esc O parameters final
    LinuxFunction // Esc [ [ final: F1 to F5 of the Linux console
};

// A complete key sequence: its kind, its first parameter (-1 when it has
// none) and its final byte. Modifiers in later parameters do not matter.
// alt: the sequence came behind an extra Esc (Alt with the key in rxvt and
// PuTTY): the PC's Alt code for the key, or empty where the PC has none.
std::string PcSequenceKey(SequenceKind kind, int number, char final, bool alt = false);
