// The door's class-coloured writers, in its usual colours.
#include "common/classcolour.h"
#include "door/door.h"

#include "door/sendcoloured.h"

namespace {

// One palette feeds both routes: Say and SayLn hand it to the driver's writers, SayLocal and
// SayLocalLn to the console's, so a change here recolours both.
constexpr uint8_t UpperColour = 7;
constexpr uint8_t LowerColour = 15;
constexpr uint8_t DigitColour = 11;

} // namespace

void Say(const std::string& text) { SendColoured(text, UpperColour, LowerColour, DigitColour); }

// Empty text sends no line end, since that goes out with the last character.
void SayLn(const std::string& text)
{
    SendColouredLn(text, UpperColour, LowerColour, DigitColour);
}

void SayLocal(const std::string& text)
{
    WriteColoured(text, UpperColour, LowerColour, DigitColour);
}

void SayLocalLn(const std::string& text)
{
    WriteColouredLn(text, UpperColour, LowerColour, DigitColour);
}
