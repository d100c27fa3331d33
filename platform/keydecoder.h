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
    enum class Source {
        // The local terminal: UTF-8 characters; an Esc with a key right
        // behind it is Alt with that key.
        Terminal,
        // The caller's line: bytes are code page 437 characters as they
        // come, and only the cursor and function keys' sequences (Esc [ and
        // Esc O) are decoded. An Esc before anything else stays Esc. A NUL
        // is no key and is dropped, so every 0 in the keys is the first of
        // an extended key's two values.
        Line,
    };

    explicit KeyDecoder(Source source = Source::Terminal) : source_(source) {}

    // Appends the keys of these bytes to keys; holds a key cut short.
    void Feed(std::string_view bytes, std::string& keys);
    // A key cut short is held, or a sequence too long to hold is being
    // dropped up to its final byte.
    bool Pending() const { return !held_.empty() || skipping_; }
    // Nothing more came: what is held is taken as typed. A lone Esc is Esc,
    // an unfinished sequence is dropped, and a byte that begins a UTF-8
    // character is its code page 437 character.
    void Flush(std::string& keys);
    // Drops what is held, as if nothing had come.
    void Reset();

private:
    void Decode(bool complete, std::string& keys);
    size_t DecodeTerminal(std::string_view in, bool complete, std::string& keys);
    size_t DecodeLine(std::string_view in, bool complete, std::string& keys);
    size_t DecodeSequence(std::string_view in, bool complete, bool alt, std::string& keys);
    size_t Skip(std::string_view in);

    Source source_;
    std::string held_;
    bool skipping_ = false;
};
