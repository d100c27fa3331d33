#include "doordriver/init.h"

#include "doordriver/session.h"
#include "doordriver/sessionend.h"
#include "platform/interfaces.h"
#include "platform/screen.h"
#include "platform/text.h"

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

}  // namespace

void InitDoorDriver()
{
    ConSetAttr(7);
    DoorSession = DoorSessionRecord{};

    // No multitasker to detect here; the host always multitasks and idle
    // time is given back through the clock's idle wait instead.
    DoorSession.Multitasker = 0;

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
