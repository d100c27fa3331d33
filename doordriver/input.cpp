// The one wait of the door: keys from the SysOp's keyboard or the caller,
// and on every pass the time accounting and the three watchdogs.
#include "doordriver/input.h"

#include <cstdlib>

#include "doordriver/link.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/statusbar.h"
#include "platform/interfaces.h"

namespace {

constexpr uint8_t IdleColumn = 65;
constexpr uint8_t TimeLeftColumn = 74;
constexpr int TimeLeftWidth = 6;
constexpr int IdleShownAfter = 15;
constexpr int WarningSeconds = 60;

std::string MinutesSeconds(int64_t seconds)
{
    return NumberText(static_cast<int32_t>(seconds / 60)) + ":" +
           TwoDigits(static_cast<int32_t>(seconds % 60));
}

void CallHook(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

void AccountTime()
{
    int32_t now = ClockSeconds();
    int32_t elapsed = now - DoorSession.LastClock;
    DoorSession.LastClock = now;
    if (DoorSession.ClockRunning) {
        DoorSession.SecondsLeft -= elapsed;
        DoorSession.IdleSeconds += elapsed;
    }
}

// One key from whichever side has one, the local keyboard first; 0 when
// neither gave a key.
uint8_t TakeKey()
{
    DoorSessionRecord& s = DoorSession;
    bool localWaiting = Kbd->KeyPressed();
    if (localWaiting && s.LocalInput) {
        uint8_t key = Kbd->ReadKey();
        if (DoorHooks.LocalKeyFilter)
            key = DoorHooks.LocalKeyFilter(key);
        s.IdleSeconds = 0;
        return key;
    }
    // The caller's side is read only when a character is really there: the
    // receive call blocks, and a blocked wait would stop every watchdog (a
    // caller who hangs up would leave the door hanging).
    bool remoteWaiting = RemoteKeyWaiting();
    if (remoteWaiting && s.RemoteInput) {
        uint8_t key = Link->Receive(FossilPort());
        if (DoorHooks.RemoteKeyFilter)
            key = DoorHooks.RemoteKeyFilter(key);
        s.IdleSeconds = 0;
        return key;
    }
    if (s.ReleaseSlices)
        GiveUpTimeSlice();
    return 0;
}

// warn: the warning minute's bells may sound; only a key wait gives them.
void WatchInactivity(bool warn)
{
    DoorSessionRecord& s = DoorSession;
    if (s.InactivityLimit == 0)
        return;
    if (s.IdleSeconds >= s.InactivityLimit) {
        CallHook(DoorHooks.OnInactivity);
        return;
    }
    // Unsigned, so that a limit below a minute has no warning minute.
    uint16_t warnFrom = static_cast<uint16_t>(s.InactivityLimit - WarningSeconds);
    if (s.IdleSeconds >= warnFrom) {
        if (s.StatusBarLine > 0)
            PutText(IdleColumn, s.StatusBarLine, MinutesSeconds(s.IdleSeconds), s.IdleWarnAttr);
        if (warn && !s.InactivityWarned) {
            DoorWrite("\a\a");
            Clk->Delay(500);
            DoorWrite("\a");
            s.InactivityWarned = true;
        }
    } else if (s.IdleSeconds > IdleShownAfter && s.StatusBarLine > 0) {
        PutText(IdleColumn, s.StatusBarLine, MinutesSeconds(s.IdleSeconds), s.IdleAttr);
    } else {
        PutText(IdleColumn, s.StatusBarLine, "0:00", s.IdleAttr);
    }
}

void WatchTimeLeft(bool warn)
{
    DoorSessionRecord& s = DoorSession;
    if (s.SecondsLeft <= 0) {
        // The sign once, before the minutes and seconds of the overdraft.
        if (s.StatusBarLine > 0)
            PutText(TimeLeftColumn, s.StatusBarLine,
                    PadRight(std::string(1, '-') + MinutesSeconds(std::llabs(int64_t{s.SecondsLeft})),
                             TimeLeftWidth),
                    s.TimeUpAttr);
        CallHook(DoorHooks.OnTimeUp);
        return;
    }
    if (s.SecondsLeft <= WarningSeconds) {
        if (warn && !s.MinuteWarned)
            CallHook(DoorHooks.OnLastMinute);
    } else {
        s.MinuteWarned = false;
    }
    if (s.StatusBarLine > 0)
        PutText(TimeLeftColumn, s.StatusBarLine,
                PadRight(MinutesSeconds(s.SecondsLeft), TimeLeftWidth), s.TimeLeftAttr);
}

void WatchCarrier()
{
    if (DoorSession.BaudRate == 0)
        return;
    if ((Link->Status(FossilPort()) & FossilCarrier) == 0)
        CallHook(DoorHooks.OnCarrierLost);
}

} // namespace

bool RemoteKeyWaiting()
{
    if (!SessionReady())
        return false;
    if (DoorSession.BaudRate == 0)
        return false;
    return (Link->Status(FossilPort()) & FossilDataWaiting) != 0;
}

bool KeyWaiting()
{
    return Kbd->KeyPressed() || RemoteKeyWaiting();
}

// Drops the keys typed so far on both sides. Called after a prompt is
// written and before its key wait: the link holds what it is given until it
// is next asked for a key or its status, so the prompt reaches the caller
// only after the purge, and whatever the caller types in answer to it is
// kept. Nothing here may look at the line before the purge.
void FlushInput()
{
    if (!SessionReady())
        return;
    while (Kbd->KeyPressed())
        Kbd->ReadKey();
    if (DoorSession.BaudRate != 0)
        Link->PurgeInput(FossilPort());
}

// The endings only: a warning sent now would land in the middle of what is
// being written (inside an escape code, say); the next key wait gives it.
void WatchWhileSending()
{
    AccountTime();
    WatchInactivity(false);
    WatchTimeLeft(false);
    WatchCarrier();
}

uint8_t WaitKey()
{
    if (!SessionReady())
        return 0;
    uint8_t key = 0;
    DoorSession.InactivityWarned = false;
    do {
        AccountTime();
        // An extended key's leading 0 counts as no key: the next pass returns
        // its scan code.
        key = TakeKey();
        WatchInactivity(true);
        WatchTimeLeft(true);
        WatchCarrier();
    } while (key == 0 && DoorSession.WaitForKey);
    return key;
}
