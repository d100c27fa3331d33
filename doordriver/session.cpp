#include "doordriver/session.h"

#include <limits>

#include "doordriver/sessionend.h"
#include "doordriver/statusbar.h"
#include "platform/interfaces.h"
#include "platform/screen.h"

DoorSessionRecord DoorSession;
DoorHooksTable DoorHooks;

namespace {

// What line input accepts unless a program narrows it: every printable
// ASCII character once.
const char* const DefaultAllowedChars =
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "1234567890"
    "~!@#$%^&*()-+\\[]{};:`'"
    "\""
    ".,/<>"
    " "
    "=_?|";

void SetMonochromeAttributes()
{
    constexpr uint8_t mono = 112;
    DoorSession.BarAttr = mono;
    DoorSession.LabelAttr = mono;
    DoorSession.TimeLeftAttr = mono;
    DoorSession.TimeUpAttr = mono;
    DoorSession.IdleAttr = mono;
    DoorSession.IdleWarnAttr = mono;
    DoorSession.UserNameAttr = mono;
    DoorSession.AliasAttr = mono;
    DoorSession.LineAttr = mono;
    DoorSession.MultitaskerAttr = mono;
    DoorSession.GraphicsAttr = mono;
}

// The punctuation after which ProperCase starts a new word.
bool StartsWord(uint8_t ch)
{
    return (ch >= 32 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) ||
           (ch >= 123 && ch <= 125);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

void InitDoorDriver()
{
    ConSetAttr(7);
    DoorSession = DoorSessionRecord{};

    // No multitasker to detect here; the host always multitasks and idle
    // time is given back through the clock's idle wait instead.
    DoorSession.Multitasker = 0;
    DoorSession.EnvironmentText = Host ? CutText(Host->HostText(), 15) : std::string();
    DoorSession.ShareLoaded = false;

    DoorSession.AllowedChars = DefaultAllowedChars;

    DoorSession.MonoDisplay = View && View->Monochrome();
    if (DoorSession.MonoDisplay)
        SetMonochromeAttributes();

    DoorHooks.LocalKeyFilter = [](uint8_t ch) { return ch; };
    DoorHooks.RemoteKeyFilter = [](uint8_t ch) { return ch; };
    DoorHooks.OnLastMinute = LastMinuteWarning;
    DoorHooks.OnCarrierLost = CarrierLost;
    DoorHooks.OnInactivity = InactivityTimeout;
    DoorHooks.OnTimeUp = TimeLimitExceeded;
    DoorHooks.OnSessionEnd = [] {};
    DoorHooks.OnSessionOpen = [] {};
    DoorHooks.LineFilter = [](std::string line) { return line; };
}

void CheckSession()
{
    if (!DoorSession.Initialised) {
        DoorSession.StatusCode = StatusNotOpen;
        return;
    }
    if (DoorSession.StatusBarLine != DoorSession.DrawnStatusBarLine)
        DrawStatusBar();
    DoorSession.StatusCode = StatusOk;
}

bool SessionReady()
{
    CheckSession();
    return DoorSession.StatusCode == StatusOk;
}

bool CharInSet(uint8_t ch, const std::string& set)
{
    return set.find(static_cast<char>(ch)) != std::string::npos;
}

std::string RepeatText(int count, const std::string& text) { return Replicate(text, count); }

std::string PadRight(const std::string& text, int width)
{
    std::string result = text;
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
        capitalise = StartsWord(static_cast<uint8_t>(c));
    }
    return text;
}

std::string NumberText(int32_t n) { return std::to_string(n); }

int32_t TextNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return 0;

    int64_t value = 0;
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    if (text[i] == '$') {
        ++i;
        if (i == text.size())
            return 0;
        for (; i < text.size(); ++i) {
            int digit = HexValue(text[i]);
            if (digit < 0)
                return 0;
            value = value * 16 + digit;
            if (value > most)
                return 0;
        }
        return static_cast<int32_t>(value);
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return 0;
    // The negative side holds one more than the positive.
    const int64_t limit = negative ? most + 1 : most;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        if (value > limit)
            return 0;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ClockSeconds() { return Clk->MonotonicSeconds(); }
