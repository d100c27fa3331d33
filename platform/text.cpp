#include "platform/text.h"

std::string UpperText(std::string text)
{
    for (char& c : text)
        c = AsciiUpper(c);
    return text;
}

std::string CutText(std::string text, size_t capacity)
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
        result = CutText(std::move(result), ShortCapacity);
        // Once full (or when there is nothing to add) further steps change nothing.
        if (result.size() == before)
            break;
    }
    return result;
}

std::string TwoDigits(int32_t n)
{
    std::string text = std::to_string(n);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}
