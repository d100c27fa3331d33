/*
 * Changes the case of byte texts, pads, centres, repeats and cuts them, with no shared state and
 * no use of the locale. The limit of a short text is applied through CutText, which ProperCase
 * reaches by way of LowerCase.
 */
#include "platform/text.h"

namespace {

// The punctuation after which ProperCase starts a new word.
bool StartsWord(uint8_t ch)
{
    // Digits are left out, so "2nd" stays "2nd"; the apostrophe (39) is in, so "don't" becomes
    // "Don'T".
    return (ch >= 32 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) ||
           (ch >= 123 && ch <= 125);
}

}  // namespace

std::string UpperText(std::string text)
{
    for (char& c : text)
        c = AsciiUpper(c);
    return text;
}

[[gnu::hot]] std::string CutText(std::string text, size_t capacity)
{
    if (text.size() > capacity)
        text.resize(capacity);
    return text;
}

std::string Replicate(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i) {
        size_t before = result.size();
        result += text;
        // Cutting inside the loop bounds the memory used, however large count is.
        result = CutText(std::move(result), ShortCapacity);
        // Once full (or when there is nothing to add) further steps change nothing.
        if (result.size() == before)
            break;
    }
    return result;
}


[[gnu::hot]] bool CharInSet(uint8_t ch, const std::string& set)
{
    return set.find(static_cast<char>(ch)) != std::string::npos;
}

std::string PadRight(const std::string& text, int width)
{
    std::string result = text;
    // The sign is tested first, since a negative width cast to size_t would be huge.
    if (width > 0 && result.size() < static_cast<size_t>(width))
        result.append(static_cast<size_t>(width) - result.size(), ' ');
    return CutText(std::move(result), ShortCapacity);
}

std::string UpperCase(std::string text)
{
    return CutText(UpperText(std::move(text)), ShortCapacity);
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return CutText(std::move(text), ShortCapacity);
}

std::string ProperCase(std::string text)
{
    text = LowerCase(std::move(text));
    bool capitalise = true;
    for (char& c : text) {
        if (capitalise)
            c = AsciiUpper(c);
        // Set from the character just passed, for the next one.
        capitalise = StartsWord(static_cast<uint8_t>(c));
    }
    return text;
}

std::string CentreText(const std::string& text, int16_t width)
{
    std::string result = CutText(text, ShortCapacity);
    int16_t spare = static_cast<int16_t>(width - static_cast<int16_t>(result.size()));
    // Only the left side is padded, and an odd space rounds down: "abc" in width 8 has 5 spare and
    // gets 2 spaces.
    int16_t n = static_cast<int16_t>(spare / 2);
    if (n > 0)
        result.insert(0, static_cast<size_t>(n), ' ');
    return CutText(std::move(result), ShortCapacity);
}
