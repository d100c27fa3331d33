// What a terminal shows of the real dravedit's output, for tests that run it
// on a pseudo-terminal.
#pragma once

#include <string>

#include "tests/platform/terminal_child.h"

namespace editortest {

// What a terminal shows of the bytes, roughly: the text without escape
// sequences, control codes or blanks, so that the colours and cursor moves
// of a drawing do not split it.
inline std::string Visible(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B && i + 1 < bytes.size()) {
            char kind = bytes[++i];
            if (kind == '[') {
                while (i + 1 < bytes.size() && !(bytes[i + 1] >= 0x40 && bytes[i + 1] <= 0x7E))
                    ++i;
                ++i;
            } else if (kind == '(' || kind == ')') {
                ++i;
            }
            continue;
        }
        if (c > ' ' && c != 0x7F)
            text += static_cast<char>(c);
    }
    return text;
}

// Collects what the editor draws until it asks for a selection, for five
// seconds at most.
inline void AwaitMenu(TerminalChild& child)
{
    for (int waited = 0; waited < 5000 && Visible(child.Terminal).find("Selection:") == std::string::npos;
         waited += 50)
        child.Collect(50);
}

} // namespace editortest
