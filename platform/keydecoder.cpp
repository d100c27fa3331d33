#include "platform/keydecoder.h"

#include <cstdint>

#include "platform/keys.h"

namespace {

constexpr char Esc = 27;
// A sequence longer than this is no key: it is dropped rather than held.
constexpr size_t LongestSequence = 32;

// One character at the front: its length, 0 when it is cut short and more may
// follow. A byte that does not begin valid UTF-8 is taken as its code page
// 437 character (raw), so one bad byte never holds back the keys after it.
size_t DecodeCharacter(std::string_view in, bool complete, char32_t& code, bool& raw)
{
    uint8_t first = static_cast<uint8_t>(in[0]);
    code = first;
    raw = false;
    if (first < 0x80)
        return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    char32_t value = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        value = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0F;
        if (first == 0xE0) low = 0xA0;   // no overlong forms
        if (first == 0xED) high = 0x9F;  // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        value = first & 0x07;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= in.size()) {
            if (!complete)
                return 0;
            break;
        }
        uint8_t next = static_cast<uint8_t>(in[i]);
        if (next < low || next > high)
            break;
        low = 0x80;
        high = 0xBF;
        value = (value << 6) | (next & 0x3F);
        if (i + 1 == length) {
            code = value;
            return length;
        }
    }
    raw = true;
    return 1;
}

std::string CharacterKey(char32_t code, bool raw)
{
    return raw ? std::string(1, static_cast<char>(code)) : PcCharacterKey(code, false);
}

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// Parameters that are numbers and semicolons only, as keys send them.
bool PlainParameters(std::string_view parameters)
{
    for (char c : parameters)
        if ((c < '0' || c > '9') && c != ';')
            return false;
    return true;
}

// The first parameter, -1 when there is none.
int FirstNumber(std::string_view parameters)
{
    int number = -1;
    for (char c : parameters) {
        if (c < '0' || c > '9' || number > 9999)
            break;
        number = (number < 0 ? 0 : number) * 10 + (c - '0');
    }
    return number;
}

} // namespace

// Esc [ or Esc O and what follows, at the front of in. Returns the length
// taken (0: cut short, more may follow); keys receives the key, if known.
size_t KeyDecoder::DecodeSequence(std::string_view in, bool complete, bool alt, std::string& keys)
{
    SequenceKind kind = in[1] == 'O' ? SequenceKind::Ss3 : SequenceKind::Csi;
    if (kind == SequenceKind::Csi && in.size() > 2 && in[2] == '[') {
        if (in.size() < 4)
            return complete ? in.size() : 0;
        if (!IsFinal(in[3]))
            return 3;  // broken off: dropped, and this byte is a key of its own
        keys += PcSequenceKey(SequenceKind::LinuxFunction, -1, in[3], alt);
        return 4;
    }
    size_t i = 2;
    while (i < in.size()) {
        if (i == LongestSequence) {
            // Too long to be a key, and not held: dropped up to its final
            // byte as it comes.
            skipping_ = true;
            return i;
        }
        char c = in[i];
        bool parameter = c >= 0x30 && c <= 0x3F;
        bool intermediate = c >= 0x20 && c <= 0x2F;
        // rxvt ends Shift with a keypad key in $, which is otherwise an
        // intermediate byte.
        std::string_view parameters = in.substr(2, i - 2);
        bool rxvtShift = c == '$' && kind == SequenceKind::Csi && !parameters.empty() &&
                         PlainParameters(parameters);
        if (IsFinal(c) || rxvtShift) {
            // A private sequence (a report, say) is no key.
            if (PlainParameters(parameters))
                keys += PcSequenceKey(kind, FirstNumber(parameters), c, alt);
            return i + 1;
        }
        if (!parameter && !intermediate)
            return i;  // broken off: dropped, and this byte is a key of its own
        ++i;
    }
    if (!complete)
        return 0;
    // Nothing followed: on the terminal, Esc and the letter alone were Alt
    // with that key. On the line it is a sequence cut short.
    if (in.size() == 2 && source_ == Source::Terminal)
        keys += PcCharacterKey(static_cast<char32_t>(in[1]), true);
    return in.size();
}

// The rest of a sequence too long to hold: parameter and intermediate bytes
// are dropped, and its final byte with them. Any other byte ends it and is a
// key of its own.
size_t KeyDecoder::Skip(std::string_view in)
{
    size_t i = 0;
    while (i < in.size()) {
        char c = in[i];
        if (c >= 0x20 && c <= 0x3F) {
            ++i;
            continue;
        }
        skipping_ = false;
        return IsFinal(c) ? i + 1 : i;
    }
    return i;
}

size_t KeyDecoder::DecodeTerminal(std::string_view in, bool complete, std::string& keys)
{
    char32_t code = 0;
    bool raw = false;
    if (in[0] != Esc) {
        size_t taken = DecodeCharacter(in, complete, code, raw);
        if (taken)
            keys += CharacterKey(code, raw);
        return taken;
    }
    if (in.size() == 1) {
        if (!complete)
            return 0;
        keys += Esc;
        return 1;
    }
    if (in[1] == '[' || in[1] == 'O')
        return DecodeSequence(in, complete, false, keys);
    // Whatever else follows at once, the Esc is Alt: a key the PC has no Alt
    // code for is dropped, never taken as Esc and the key.
    if (in[1] == Esc) {
        // Alt with a cursor or function key (rxvt, PuTTY), or with Esc.
        if (in.size() == 2 && !complete)
            return 0;
        if (in.size() > 2 && (in[2] == '[' || in[2] == 'O')) {
            size_t taken = DecodeSequence(in.substr(1), complete, true, keys);
            return taken ? taken + 1 : 0;
        }
        keys += PcCharacterKey(static_cast<char32_t>(Esc), true);
        return 2;
    }
    size_t taken = DecodeCharacter(in.substr(1), complete, code, raw);
    if (taken == 0)
        return 0;
    if (!raw)
        keys += PcCharacterKey(code, true);
    return taken + 1;
}

size_t KeyDecoder::DecodeLine(std::string_view in, bool complete, std::string& keys)
{
    if (in[0] != Esc) {
        if (in[0] != '\0')
            keys += in[0];
        return 1;
    }
    if (in.size() == 1) {
        if (!complete)
            return 0;
        keys += Esc;
        return 1;
    }
    if (in[1] == '[' || in[1] == 'O')
        return DecodeSequence(in, complete, false, keys);
    keys += Esc;  // Esc alone; what follows is a key of its own
    return 1;
}

[[gnu::hot]] void KeyDecoder::Decode(bool complete, std::string& keys)
{
    std::string_view in = held_;
    size_t done = 0;
    while (done < in.size()) {
        std::string_view rest = in.substr(done);
        if (skipping_) {
            done += Skip(rest);
            continue;
        }
        size_t taken = source_ == Source::Line ? DecodeLine(rest, complete, keys)
                                               : DecodeTerminal(rest, complete, keys);
        if (taken == 0)
            break;
        done += taken;
    }
    held_.erase(0, done);
    if (complete)
        skipping_ = false;
}

[[gnu::hot]] void KeyDecoder::Feed(std::string_view bytes, std::string& keys)
{
    held_.append(bytes);
    Decode(false, keys);
}

void KeyDecoder::Flush(std::string& keys)
{
    Decode(true, keys);
}

void KeyDecoder::Reset()
{
    held_.clear();
    skipping_ = false;
}
