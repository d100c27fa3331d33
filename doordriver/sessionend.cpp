/*
 * Tells the user why a session is ending and then ends it. Carrier loss, inactivity and an
 * exhausted time limit each print a notice and go on to EndSession, which releases the line,
 * tidies the local screen and leaves the program. The last-minute warning alone returns, and the
 * session carries on.
 */
#include "doordriver/sessionend.h"

#include "doordriver/localscreen.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "platform/interfaces.h"
#include "platform/numbers.h"
#include "platform/screen.h"

void EndSession()
{
    if (DoorSession.BaudRate != 0 && DoorSession.Online) {
        Link->FlushOutput(FossilPort());
        Clk->Delay(500);
        Link->Deinitialise(FossilPort());
    }
    if (DoorSession.StatusBarLine != 0)
        PutText(1, DoorSession.StatusBarLine, std::string(ScreenColumns, ' '), 7);
    ConTextColour(7);
    if (DoorHooks.OnSessionEnd)
        DoorHooks.OnSessionEnd();
    ExitProgram(DoorSession.ExitCode);
}

void CarrierLost()
{
    // Nobody is left to flush to or to hand the port back for.
    DoorSession.Online = false;
    ConTextColour(12);
    ConWrite("\r\n* Lost Carrier!");
    ConWriteLn();
    // With Online false, EndSession skips the flush, the delay and the port release.
    EndSession();
}

void InactivityTimeout()
{
    DoorTextColour(12);
    DoorWriteLn("\r\n* Keyboard inactivity timeout!", 1);
    EndSession();
}

void LastMinuteWarning()
{
    DoorWrite("\a\a");
    // Must be read before the colour changes, or the warning's own colour would be restored.
    const uint8_t before = ConAttr();
    DoorSetColour(12);
    DoorWriteLn("\r\n* You have less then 1 minute left online!", 1);
    DoorSetColour(before);
    DoorSession.MinuteWarned = true;
}

void TimeLimitExceeded()
{
    DoorSetColour(12);
    DoorWriteLn(TimeLeftText(), 1);
    DoorWriteLn("\r\n* Daily time limit has been exceeded!", 1);
    EndSession();
}

std::string TimeLeftText()
{
    // Held in 64 bits so that negating the lowest 32-bit value cannot overflow; -75 becomes 75 and
    // reads "-00:01:15".
    const int64_t seconds = DoorSession.SecondsLeft;
    const int64_t left = seconds < 0 ? -seconds : seconds;
    const std::string sign = seconds < 0 ? "-" : "";
    return sign + TwoDigits(static_cast<int32_t>(left / 3600)) + ":" +
           TwoDigits(static_cast<int32_t>(left % 3600 / 60)) + ":" +
           TwoDigits(static_cast<int32_t>(left % 60));
}
