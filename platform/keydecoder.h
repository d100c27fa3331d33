// The bytes a terminal sends for keys, decoded as PC keys. A key may arrive
// in pieces: what could still be the start of a longer key is held until the
// rest comes, or until the escape delay has passed with nothing more, when it
// is taken as typed (Flush). The result does not depend on where the reads
// split the bytes.
#pragma once

#include <string>
#include <string_view>

// How long the rest of a key may take to follow its first byte.
constexpr int EscapeDelayMs = 25;

class KeyDecoder {
public:
    // Appends the keys of these bytes to keys; holds a key cut short.
    void Feed(std::string_view bytes, std::string& keys);
    // A key cut short is held.
    bool Pending() const { return !held_.empty(); }
    // Nothing more came: what is held is taken as typed. A lone Esc is Esc,
    // an unfinished sequence is dropped, and a byte that begins a UTF-8
    // character is its code page 437 character.
    void Flush(std::string& keys);

private:
    void Decode(bool complete, std::string& keys);
    std::string held_;
};
