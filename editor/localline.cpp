#include "common/classcolour.h"
#include "editor/editor.h"

#include "platform/interfaces.h"
#include "platform/screen.h"
#include "platform/text.h"

void Say(const std::string& text) { WriteColoured(text, 7, 15, 11); }
void SayLn(const std::string& text) { WriteColouredLn(text, 7, 15, 11); }

void WriteRun(uint8_t ch, int count)
{
    for (int i = 0; i < count; ++i)
        ConWriteChar(ch);
}

void RubOut(int count)
{
    for (int i = 0; i < count; ++i) {
        ConWriteChar(Backspace);
        ConWriteChar(' ');
        ConWriteChar(Backspace);
    }
}

std::string RecordNumberText(int64_t record) { return std::to_string(record); }

uint8_t UpperKey(uint8_t key) { return AsciiUpper(key); }

std::string ReadLocalLine(uint8_t fill, int16_t maximum)
{
    std::string text;
    int16_t length = 0;
    uint8_t key = 0;
    do {
        key = Kbd->ReadKey();
        // Every other value is a character, Esc included, so Esc is shown
        // before it ends the input. The 0 of an extended key is dropped; the
        // scan code after it comes round as an ordinary value.
        if (length < maximum && key != KeyEnter && key != KeyBackspace && key != KeyLineFeed &&
            key != KeyExtended) {
            Say(std::string(1, static_cast<char>(key)));
            text += static_cast<char>(key);
            ++length;
        }
        if (key == KeyBackspace && length > 0) {
            text.pop_back();
            --length;
            ConGotoXY(ConWhereX() - 1, ConWhereY());
            ConWriteChar(fill);
            ConGotoXY(ConWhereX() - 1, ConWhereY());
        }
    } while (key != KeyEsc && key != KeyEnter && key != KeyLineFeed);
    ConWriteLn();
    return key == KeyEsc ? std::string() : text;
}
