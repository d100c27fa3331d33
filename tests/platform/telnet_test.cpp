// What a telnet client sends, with the caller's bytes picked out of it.
#include <gtest/gtest.h>

#include <string>

#include "platform/telnet.h"

namespace {

using namespace std::string_literals;

// These strings are built at run time in the order written, and the table of cases joins them
// together, so they must stay above it.
const std::string IAC = "\xFF";
const std::string SB = "\xFA", SE = "\xF0";
const std::string WILL = "\xFB", WONT = "\xFC", DO = "\xFD", DONT = "\xFE";
const std::string NOP = "\xF1", AYT = "\xF6", GA = "\xF9";
const std::string ECHO = "\x01", SGA = "\x03", NAWS = "\x1F", TTYPE = "\x18";

// The decoder comes in by reference and keeps its state between calls, so successive calls act as
// successive reads of one connection. Only what this call yielded is returned.
std::string Decoded(TelnetDecoder& decoder, const std::string& bytes)
{
    std::string out;
    // The size is passed along, so a NUL among the bytes does not end the input.
    decoder.Decode(bytes.data(), bytes.size(), out);
    return out;
}

// 1 to 254 without CR and LF.
std::string OrdinaryBytes()
{
    std::string s;
    // Counting in an int lets the loop reach 255 and stop; the result is 252 bytes, with 0 and 255
    // left out as well.
    for (int b = 1; b < 255; ++b)
        if (b != 10 && b != 13)
            s += static_cast<char>(b);
    return s;
}

struct Case {
    const char* What;
    std::string Sent;
    std::string Typed;
};

// Both tests run every row, so Typed must hold however Sent is cut. A literal split after a hex
// escape, as in "\xFF" "b", keeps the b from being read as another hex digit. In the row doubled
// across the bound, the first IAC is byte 256 after IAC SB and the second is byte 257, yet neither
// comes out.
const Case Cases[] = {
    {"text passes", "quimby", "quimby"},
    {"every byte but 255, CR, LF and NUL passes", OrdinaryBytes(), OrdinaryBytes()},
    {"IAC IAC is one 255", "a" + IAC + IAC + "b", "a\xFF" "b"},
    {"two-byte commands go", "qu" + IAC + NOP + "im" + IAC + AYT + IAC + GA + "by", "quimby"},
    {"options and their replies go",
     IAC + DO + ECHO + "qu" + IAC + WILL + SGA + IAC + WONT + ECHO + "im" + IAC + DONT + SGA + "by",
     "quimby"},
    {"an option numbered 255 goes with its command", IAC + WILL + IAC + "x", "x"},
    {"a subnegotiation goes whole",
     "qui" + IAC + SB + TTYPE + "\x00" "ANSI"s + IAC + SE + "mby", "quimby"},
    {"a 255 inside a subnegotiation does not end it",
     IAC + SB + NAWS + "\x00\xFF\xFF\x00\x19"s + IAC + SE + "x", "x"},
    {"a subnegotiation without its end gives way to the next command",
     IAC + SB + NAWS + "\x00\x50" + IAC + NOP + "quimby", "quimby"},
    // A subnegotiation that has lost its end: at most MostSubBytes bytes
    // after IAC SB are taken for it.
    {"a subnegotiation never ended gives way to data after 256 bytes",
     IAC + SB + std::string(256, 'x') + "quimby", "quimby"},
    {"the 256th byte is still the subnegotiation's", IAC + SB + std::string(255, 'x') + "quimby", "uimby"},
    {"a 255 doubled across the bound", IAC + SB + std::string(255, 'x') + IAC + IAC + "quimby", "quimby"},
    {"the next subnegotiation is counted afresh",
     IAC + SB + std::string(256, 'x') + "a" + IAC + SB + std::string(255, 'x') + IAC + SE + "b", "ab"},
    {"a stray byte after IAC goes with it", "a" + IAC + "Xb", "ab"},
    {"CR NUL is one CR", "quimby\r"s + '\0' + "x", "quimby\rx"},
    {"CR LF is one CR", "quimby\r\nx", "quimby\rx"},
    {"each CR is a key", "\r\r\n\r"s + '\0', "\r\r\r"},
    {"a lone LF or NUL stays", "a\nb"s + '\0', "a\nb"s + '\0'},
    {"CR then a command then LF is one CR", "\r" + IAC + NOP + "\n", "\r"},
    {"CR then 255 then LF keeps the LF", "\r" + IAC + IAC + "\n", "\r\xFF\n"},
};

TEST(TelnetDecoder, TakesTheCommandsOutOfWhatTheClientSends)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.What);
        // A new decoder for each row, so a CR or an open command at the end of one cannot change
        // the next.
        TelnetDecoder whole;
        EXPECT_EQ(Decoded(whole, c.Sent), c.Typed);
    }
}

// A read may end anywhere in a command: the decoder carries it over.
TEST(TelnetDecoder, GivesTheSameWhereverTheReadsAreCut)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.What);
        TelnetDecoder byteByByte;
        std::string out;
        for (char b : c.Sent)
            out += Decoded(byteByByte, std::string(1, b));
        EXPECT_EQ(out, c.Typed) << "byte by byte";
        // Both parts are never empty: the six bytes of "quimby" are cut after 1 to 5.
        for (size_t cut = 1; cut < c.Sent.size(); ++cut) {
            TelnetDecoder split;
            // Assigning drops the byte by byte result; the second part must then go through the
            // same decoder.
            out = Decoded(split, c.Sent.substr(0, cut));
            out += Decoded(split, c.Sent.substr(cut));
            EXPECT_EQ(out, c.Typed) << "cut after " << cut;
        }
    }
}

}  // namespace
