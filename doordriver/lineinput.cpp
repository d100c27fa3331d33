// The caller's line editor: typing at the end of the line only, with
// backspace (BS or DEL), tab, delete-word and delete-line, echoed to both
// sides.
#include "doordriver/lineinput.h"

#include <algorithm>

#include "doordriver/input.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "platform/text.h"

namespace {

constexpr uint8_t KeyBackspace = 8;
// What most terminals send for Backspace; the local keyboard already gives it
// as 8.
constexpr uint8_t KeyDel = 127;
constexpr uint8_t KeyTab = 9;
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyDeleteLine = 24;  // Ctrl-X
constexpr uint8_t KeyDeleteWord = 25;  // Ctrl-Y
constexpr size_t LineCapacity = 80;
constexpr int TabWidth = 5;

const std::string EditingKeys = "\x08\x09\x0D\x18\x19";
const std::string FullLineKeys = "\x08\x0D\x18\x19";

[[gnu::hot]] void Append(std::string& line, const std::string& text)
{
    line = CutText(line + text, LineCapacity);
}

} // namespace

[[gnu::hot]] void EraseChars(int16_t count)
{
    if (count <= 0)
        return;
    std::string back(static_cast<size_t>(count), '\b');
    DoorWrite(back + std::string(static_cast<size_t>(count), ' ') + back);
}

[[gnu::hot]] std::string InputLine(int16_t maxLength, bool upperCase)
{
    std::string line;
    uint8_t key = 0;
    do {
        bool full = static_cast<int>(line.size()) == maxLength;
        bool acceptable = false;
        // A lost carrier whose reaction returns ends the wait with the key
        // last read; a key outside the set is still not taken.
        do {
            key = WaitTypedKey();
            if (key == KeyDel)
                key = KeyBackspace;
            if (full) {
                acceptable = CharInSet(key, FullLineKeys);
            } else {
                if (upperCase)
                    key = AsciiUpper(key);
                // Two looks, not one at the two sets joined: no new string a key.
                acceptable =
                    CharInSet(key, EditingKeys) || CharInSet(key, DoorSession.AllowedChars);
            }
        } while (!acceptable && DoorSession.Online);
        if (!acceptable)
            break;

        switch (key) {
        case KeyDeleteWord:
            while (!line.empty() && line.back() != ' ') {
                line.pop_back();
                EraseChars(1);
            }
            if (!line.empty()) {
                line.pop_back();
                EraseChars(1);
            }
            break;
        case KeyDeleteLine:
            EraseChars(static_cast<int16_t>(line.size()));
            line.clear();
            break;
        case KeyTab: {
            int n = std::min(maxLength - static_cast<int>(line.size()), TabWidth);
            if (n > 0) {
                // Spaces stay spaces even when the echo is masked.
                std::string spaces(static_cast<size_t>(n), ' ');
                DoorWrite(spaces);
                Append(line, spaces);
            }
            break;
        }
        case KeyBackspace:
            if (!line.empty()) {
                EraseChars(1);
                line.pop_back();
            }
            break;
        case KeyEnter:
            break;
        default: {
            uint8_t echo = DoorSession.EchoChar != 0 ? DoorSession.EchoChar : key;
            DoorWrite(std::string(1, static_cast<char>(echo)));
            Append(line, std::string(1, static_cast<char>(key)));
            break;
        }
        }
    } while (key != KeyEnter && DoorSession.Online);
    return line;
}
