// Bytes from a terminal as PC keys: characters, the key sequences of the
// common terminals whatever TERM says, Esc and its delay, Alt, and bytes that
// are not UTF-8; and the same sequences on the caller's line, where every
// other byte is a key as it came. Every case is fed whole, a byte at a time,
// and split at every point: where the reads fall must not change the keys.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/keydecoder.h"
#include "tests/fakes/fakes.h"

namespace {

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

using Source = KeyDecoder::Source;

// The keys of these reads, the escape delay passing after the last.
std::string Decode(const std::vector<std::string>& reads, Source source = Source::Terminal)
{
    KeyDecoder decoder(source);
    std::string keys;
    for (const std::string& bytes : reads)
        decoder.Feed(bytes, keys);
    decoder.Flush(keys);
    return keys;
}

struct KeyCase {
    const char* Name;
    std::string Bytes;
    std::string Keys;
};

const std::string Esc = "\x1b";
const std::string Up = Ext(72), Down = Ext(80), Left = Ext(75), Right = Ext(77);
const std::string Home = Ext(71), End = Ext(79), PgUp = Ext(73), PgDn = Ext(81);
const std::string Ins = Ext(82), Del = Ext(83);
std::string F(int n) { return Ext(n <= 10 ? 58 + n : 122 + n); }

const KeyCase Cases[] = {
    // Characters.
    {"letters", "aZ", "aZ"},
    {"Enter, Ctrl-J, Tab", "\r\n\t", "\r\n\t"},
    {"Backspace either code", "\x7f\x08", "\b\b"},
    {"Ctrl-C, Ctrl-Z", "\x03\x1a", "\x03\x1a"},
    {"Ctrl-@ is no lone 0", std::string(1, '\0'), Ext(3)},
    {"UTF-8 glyphs", "\xc3\xa9\xe2\x96\x91\xe2\x8c\x82", "\x82\xb0\x7f"},
    {"a glyph the PC lacks", "\xe2\x82\xac" "a", "a"},
    {"a C1 control", "\xc2\x85" "a", "a"},
    // Bytes that are not UTF-8 are their code page 437 characters, and the
    // keys after them come at once.
    {"0xFF", "\xff" "a", "\xff" "a"},
    {"a lone lead byte", "\xc3" "b", "\xc3" "b"},
    {"a lone lead byte last", "x\xc3", "x\xc3"},
    {"a stray continuation", "\x80" "c", "\x80" "c"},
    {"an overlong form", "\xc0\xaf" "d", "\xc0\xaf" "d"},
    {"an overlong four-byte form", "\xf0\x80\x80\xaf" "h", "\xf0\x80\x80\xaf" "h"},
    {"a surrogate", "\xed\xa0\x80" "e", "\xed\xa0\x80" "e"},
    {"past U+10FFFF", "\xf4\x90\x80\x80" "f", "\xf4\x90\x80\x80" "f"},
    {"a cut-off glyph", "\xe2\x96" "g", "\xe2\x96" "g"},
    // Esc alone, and Esc with a key right behind it, which is Alt with the
    // key: the PC's Alt code, or nothing where the PC has none; never Esc.
    {"lone Esc", Esc, Esc},
    {"Alt-x", Esc + "x", Ext(45)},
    {"Alt-Q", Esc + "Q", Ext(16)},
    {"Alt with digits", Esc + "1" + Esc + "9" + Esc + "0", Ext(120) + Ext(128) + Ext(129)},
    {"Alt with - and =", Esc + "-" + Esc + "=", Ext(130) + Ext(131)},
    {"Alt with punctuation", Esc + ";" + Esc + "'" + Esc + "`" + Esc + "\\" + Esc + "," + Esc + "." + Esc + "/",
     Ext(39) + Ext(40) + Ext(41) + Ext(43) + Ext(51) + Ext(52) + Ext(53)},
    {"Alt with Shift is the key's code", Esc + "!" + Esc + "?" + Esc + "{" + Esc + "+",
     Ext(120) + Ext(53) + Ext(26) + Ext(131)},
    {"Alt-Space is a space", Esc + " ", " "},
    {"Alt with Backspace either code", Esc + "\x7f" + Esc + "\b", Ext(14) + Ext(14)},
    {"Alt-Enter, Alt-Tab", Esc + "\r" + Esc + "\t", Ext(28) + Ext(165)},
    {"Alt-Esc", Esc + Esc, Ext(1)},
    {"Alt-Esc, then a lone Esc", Esc + Esc + Esc, Ext(1) + Esc},
    {"Alt-] would read as Esc: dropped", Esc + "]" + "a", "a"},
    {"Alt with a Ctrl key: dropped", Esc + "\x01" + Esc + "\n" + "a", "a"},
    {"Alt with a glyph: dropped", Esc + "\xc3\xa9" + "a", "a"},
    {"Alt with a glyph the PC lacks", Esc + "\xe2\x82\xac" + "a", "a"},
    {"Alt with a bad byte", Esc + "\xff" + "a", "a"},
    {"Esc [ alone is Alt-[", Esc + "[", Ext(26)},
    {"Esc O alone is Alt-O", Esc + "O", Ext(24)},
    // rxvt and PuTTY send Alt with a cursor or function key as an extra Esc.
    {"Alt with cursor keys", Esc + Esc + "[A" + Esc + Esc + "[D" + Esc + Esc + "OB" + Esc + Esc + "[5~",
     Ext(152) + Ext(155) + Ext(160) + Ext(153)},
    {"Alt with function keys", Esc + Esc + "OP" + Esc + Esc + "[15~" + Esc + Esc + "[[A" + Esc + Esc + "[24~",
     Ext(104) + Ext(108) + Ext(104) + Ext(140)},
    {"Alt with a key the PC has no Alt code for", Esc + Esc + "Op" + Esc + Esc + "[Z" + "a", "a"},
    // xterm, normal and application cursor keys, and its modifiers.
    {"xterm arrows", Esc + "[A" + Esc + "[B" + Esc + "[D" + Esc + "[C", Up + Down + Left + Right},
    {"xterm application arrows", Esc + "OA" + Esc + "OB" + Esc + "OD" + Esc + "OC",
     Up + Down + Left + Right},
    {"xterm Home End", Esc + "[H" + Esc + "[F" + Esc + "OH" + Esc + "OF", Home + End + Home + End},
    {"xterm F1-F4", Esc + "OP" + Esc + "OQ" + Esc + "OR" + Esc + "OS", F(1) + F(2) + F(3) + F(4)},
    {"xterm F5-F12",
     Esc + "[15~" + Esc + "[17~" + Esc + "[18~" + Esc + "[19~" + Esc + "[20~" + Esc + "[21~" + Esc +
         "[23~" + Esc + "[24~",
     F(5) + F(6) + F(7) + F(8) + F(9) + F(10) + F(11) + F(12)},
    {"xterm Ins Del PgUp PgDn", Esc + "[2~" + Esc + "[3~" + Esc + "[5~" + Esc + "[6~",
     Ins + Del + PgUp + PgDn},
    {"modifiers ignored", Esc + "[1;5A" + Esc + "[1;2P" + Esc + "[3;5~" + Esc + "[1;3H" + Esc + "O2P",
     Up + F(1) + Del + Home + F(1)},
    {"keypad centre", Esc + "[E" + Esc + "OE", Ext(76) + Ext(76)},
    {"Shift-Tab", Esc + "[Z", Ext(15)},
    {"keypad in application mode", Esc + "Op" + Esc + "Oy" + Esc + "OM" + Esc + "Ok", "09\r+"},
    // VT220, PuTTY, tmux and the Linux console.
    {"VT220 Home End", Esc + "[1~" + Esc + "[4~", Home + End},
    {"VT220 F1-F4", Esc + "[11~" + Esc + "[12~" + Esc + "[13~" + Esc + "[14~", F(1) + F(2) + F(3) + F(4)},
    {"Linux F1-F5", Esc + "[[A" + Esc + "[[B" + Esc + "[[C" + Esc + "[[D" + Esc + "[[E",
     F(1) + F(2) + F(3) + F(4) + F(5)},
    {"Linux keypad centre", Esc + "[G", Ext(76)},
    // rxvt.
    {"rxvt Home End", Esc + "[7~" + Esc + "[8~", Home + End},
    {"rxvt Shift and Ctrl", Esc + "[2$" + Esc + "[3^" + Esc + "[5@" + Esc + "[a" + Esc + "Od",
     Ins + Del + PgUp + Up + Left},
    // Whole sequences that are no key we know are dropped, nothing more.
    {"unknown number", Esc + "[25~x", "x"},
    {"bracketed paste marks", Esc + "[200~hi" + Esc + "[201~", "hi"},
    {"a private report", Esc + "[?1;2cy", "y"},
    {"focus in", Esc + "[Iz", "z"},
    {"unknown SS3", Esc + "Oz!", "!"},
    {"unknown Linux key", Esc + "[[Z+", "+"},
    {"too long to be a key", Esc + "[" + std::string(40, '1') + ";2x" + "y", "y"},
    {"too long, with intermediate bytes", Esc + "[" + std::string(20, '1') + std::string(20, ' ') + "q.", "."},
    {"with an intermediate byte", Esc + "[1 q-", "-"},
    // Broken off by a byte that no sequence holds: that byte is a key.
    {"broken by Enter", Esc + "[1\r", "\r"},
    {"broken by Esc", Esc + "[1" + Esc + "[A", Up},
    {"too long, broken by Enter", Esc + "[" + std::string(40, '1') + "\r", "\r"},
    {"Linux key broken by a cursor key", Esc + "[[" + Esc + "[C", Right},
    {"Linux key broken by Enter", Esc + "[[\r", "\r"},
    {"Linux key broken by a digit", Esc + "[[1", "1"},
    // Cut short when the delay passes: an unfinished sequence is dropped.
    {"unfinished at the end", "k" + Esc + "[1;", "k"},
};

// The caller's line: code page 437 bytes as they come, and the cursor and
// function keys' sequences, which must never reach a prompt as text.
const KeyCase LineCases[] = {
    {"bytes as they come", "aZ\r\t\b\x7f\x03", "aZ\r\t\b\x7f\x03"},
    {"high bytes are no UTF-8", "\xc3\xa9\xff\x82", "\xc3\xa9\xff\x82"},
    {"NUL is no key", std::string("\0a\0", 3), "a"},
    {"cursor keys", Esc + "[A" + Esc + "OB" + Esc + "[D" + Esc + "OC" + Esc + "[1;5A", Up + Down + Left + Right + Up},
    {"function keys", Esc + "OP" + Esc + "[15~" + Esc + "[[A" + Esc + "[24~", F(1) + F(5) + F(1) + F(12)},
    {"Home End Del PgDn", Esc + "[H" + Esc + "[4~" + Esc + "[3~" + Esc + "[6~", Home + End + Del + PgDn},
    {"keypad in application mode types", Esc + "Op" + Esc + "Oy" + Esc + "OM", "09\r"},
    {"lone Esc", Esc, Esc},
    {"Esc before a letter stays Esc", Esc + "x", Esc + "x"},
    {"Esc before a cursor key", Esc + Esc + "[A", Esc + Up},
    {"Esc [ cut short", "a" + Esc + "[", "a"},
    {"Esc O cut short", "a" + Esc + "O", "a"},
    {"unfinished at the end", "k" + Esc + "[1;", "k"},
    {"unknown sequences dropped", Esc + "[25~x" + Esc + "[200~hi" + Esc + "[201~" + Esc + "[?1;2cy", "xhiy"},
    {"broken by Enter", Esc + "[1\r", "\r"},
    {"Linux key broken by Enter", Esc + "[[\r", "\r"},
    {"too long to be a key", Esc + "[" + std::string(40, '1') + "Ay", "y"},
};

void ExpectKeysWhereverTheReadsSplit(const KeyCase& c, Source source)
{
    EXPECT_EQ(HexBytes(Decode({c.Bytes}, source)), HexBytes(c.Keys)) << c.Name;
    std::vector<std::string> bytes;
    for (char b : c.Bytes)
        bytes.emplace_back(1, b);
    EXPECT_EQ(HexBytes(Decode(bytes, source)), HexBytes(c.Keys)) << c.Name << ", a byte at a time";
    for (size_t at = 1; at < c.Bytes.size(); ++at)
        EXPECT_EQ(HexBytes(Decode({c.Bytes.substr(0, at), c.Bytes.substr(at)}, source)), HexBytes(c.Keys))
            << c.Name << ", split at " << at;
}

TEST(KeyDecoderTest, BytesAsPcKeysWhereverTheReadsSplit)
{
    for (const KeyCase& c : Cases)
        ExpectKeysWhereverTheReadsSplit(c, Source::Terminal);
}

TEST(KeyDecoderTest, TheCallersLineWhereverTheReadsSplit)
{
    for (const KeyCase& c : LineCases)
        ExpectKeysWhereverTheReadsSplit(c, Source::Line);
}

// The escape delay passing between reads ends what was held there.
TEST(KeyDecoderTest, TheDelayEndsAHeldKey)
{
    struct DelayCase {
        const char* Name;
        std::string Before, After, Keys;
    };
    const DelayCase cases[] = {
        {"lone Esc, then a letter", Esc, "z", Esc + "z"},
        {"Esc [, then a letter", Esc + "[", "A", Ext(26) + "A"},
        {"a lead byte, then a continuation", "\xc3", "\xa9", "\xc3\xa9"},
        {"an unfinished sequence, then a digit", Esc + "[1", "5~", "5~"},
        {"Esc Esc, then the rest of a key", Esc + Esc, "[A", Ext(1) + "[A"},
        {"a sequence too long, then digits", Esc + "[" + std::string(40, '1'), "5~", "5~"},
    };
    for (const DelayCase& c : cases) {
        KeyDecoder decoder;
        std::string keys;
        decoder.Feed(c.Before, keys);
        EXPECT_TRUE(decoder.Pending()) << c.Name;
        decoder.Flush(keys);
        EXPECT_FALSE(decoder.Pending()) << c.Name;
        decoder.Feed(c.After, keys);
        decoder.Flush(keys);
        EXPECT_EQ(HexBytes(keys), HexBytes(c.Keys)) << c.Name;
    }
}

// However long a sequence runs, it is dropped as it comes, up to its final
// byte, on the terminal and on the line.
TEST(KeyDecoderTest, AnEndlessSequenceIsDroppedUpToItsFinalByte)
{
    for (Source source : {Source::Terminal, Source::Line}) {
        KeyDecoder decoder(source);
        std::string keys;
        decoder.Feed(Esc + "[", keys);
        for (int i = 0; i < 10000; ++i)
            decoder.Feed("1;", keys);
        EXPECT_TRUE(decoder.Pending());
        decoder.Feed("~ab", keys);
        EXPECT_FALSE(decoder.Pending());
        EXPECT_EQ(keys, "ab");
    }
}

// A key wait starting over drops what was held.
TEST(KeyDecoderTest, ResetDropsAHeldKey)
{
    KeyDecoder decoder(Source::Line);
    std::string keys;
    decoder.Feed(Esc + "[1", keys);
    decoder.Reset();
    EXPECT_FALSE(decoder.Pending());
    decoder.Feed("A", keys);
    EXPECT_EQ(keys, "A");
}

TEST(KeyDecoderTest, EveryHighGlyphTypedGivesItsByte)
{
    for (int b = 128; b < 256; ++b) {
        std::string typed;
        AppendUtf8(typed, Cp437ToUnicode(static_cast<uint8_t>(b)));
        EXPECT_EQ(HexBytes(Decode({typed})), HexBytes(std::string(1, static_cast<char>(b)))) << "byte " << b;
    }
}

} // namespace
