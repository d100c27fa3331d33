// The class-coloured writers through the door driver: each character in its
// class colour, on the local screen and to the caller alike.
#include "door/sendcoloured.h"

#include "common/classcolour.h"
#include "doordriver/output.h"

// The colour is set before every character, changed or not: the driver
// decides what actually goes out for it.
static void SendCharacters(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit,
                           bool lineEnd)
{
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t ch = static_cast<uint8_t>(text[i]);
        DoorSetColour(ClassColour(ch, upper, lower, digit));
        std::string one(1, text[i]);
        if (lineEnd && i + 1 == text.size())
            DoorWriteLn(one, 1);
        else
            DoorWrite(one);
    }
}

void SendColoured(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit)
{
    SendCharacters(text, upper, lower, digit, false);
}

void SendColouredLn(const std::string& text, uint8_t upper, uint8_t lower, uint8_t digit)
{
    SendCharacters(text, upper, lower, digit, true);
}
