// The one wait of the door: keys from the SysOp's keyboard or the caller,
// and on every pass the time accounting and the three watchdogs.
#include "doordriver/input.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "doordriver/localscreen.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/statusbar.h"
#include "platform/clock.h"
#include "platform/interfaces.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace {

constexpr uint8_t IdleColumn = 65;
constexpr uint8_t TimeLeftColumn = 74;
constexpr int TimeLeftWidth = 6;
constexpr int IdleShownAfter = 15;
constexpr int WarningSeconds = 60;
// The rest of a key sequence is looked for in steps of this many
// milliseconds until the escape delay has passed.
constexpr int EscapeDelayStepMs = 5;
// Bytes read from the caller in one pass at most: a caller who sends without
// end still leaves the watchdogs their turn.
constexpr int MostCallerBytesAPass = 64;

std::string MinutesSeconds(int64_t seconds)
{
    return NumberText(static_cast<int32_t>(seconds / 60)) + ":" +
           TwoDigits(static_cast<int32_t>(seconds % 60));
}

// The bar's counters are drawn on every pass of a key wait but change once
// a second: each one's text is made again only when its number has changed,
// which keeps the work between a key's arrival and its echo small.
struct CounterText {
    int64_t Seconds = INT64_MIN;
    std::string Text;
};

const std::string NoIdleText = "0:00";
CounterText idleText;
CounterText timeLeftText;
CounterText overdraftText;

template <typename Make>
const std::string& TextFor(CounterText& counter, int64_t seconds, Make make)
{
    if (counter.Seconds != seconds) {
        counter.Text = make(seconds);
        counter.Seconds = seconds;
    }
    return counter.Text;
}

const std::string& IdleText(int64_t seconds)
{
    return TextFor(idleText, seconds, MinutesSeconds);
}

// The line's status as the pass last asked it: one look serves both the
// key and the carrier, unless the pass has waited or called a hook (which
// may have sent something) since. Valid only inside a pass.
bool passStatusValid = false;
uint16_t passStatus = 0;

[[gnu::hot]] uint16_t LineStatus()
{
    passStatus = Link->Status(FossilPort());
    passStatusValid = true;
    return passStatus;
}

void CallHook(const std::function<void()>& hook)
{
    passStatusValid = false;
    if (hook)
        hook();
}

[[gnu::hot]] void AccountTime()
{
    int32_t now = ClockSeconds();
    int32_t elapsed = now - DoorSession.LastClock;
    DoorSession.LastClock = now;
    if (DoorSession.ClockRunning) {
        DoorSession.SecondsLeft -= elapsed;
        DoorSession.IdleSeconds += elapsed;
    }
}

[[gnu::hot]] bool CallerDataWaiting()
{
    return (LineStatus() & FossilDataWaiting) != 0;
}

// Reads the caller's bytes for one key: a byte, and while it begins a
// sequence, the rest as long as it follows within the escape delay. When
// nothing more comes in time what came is taken as it stands: a lone Esc is
// Esc, a sequence cut short is dropped. True when a byte was read.
[[gnu::hot]] bool ReceiveCallerBytes(bool dataWaiting)
{
    DoorSessionRecord& s = DoorSession;
    bool received = false;
    int waited = 0;
    for (int count = 0; count < MostCallerBytesAPass; ++count) {
        if (!dataWaiting) {
            if (!s.CallerDecoder.Pending())
                break;
            while (!(dataWaiting = CallerDataWaiting()) && waited < EscapeDelayMs) {
                passStatusValid = false;
                Clk->Delay(EscapeDelayStepMs);
                waited += EscapeDelayStepMs;
            }
            if (!dataWaiting) {
                s.CallerDecoder.Flush(s.CallerKeys);
                break;
            }
        }
        char byte = static_cast<char>(Link->Receive(FossilPort()));
        s.CallerDecoder.Feed(std::string_view(&byte, 1), s.CallerKeys);
        received = true;
        if (!s.CallerDecoder.Pending())
            break;
        dataWaiting = CallerDataWaiting();
    }
    return received;
}

[[gnu::hot]] uint8_t TakeCallerKey()
{
    DoorSessionRecord& s = DoorSession;
    uint8_t key = static_cast<uint8_t>(s.CallerKeys.front());
    s.CallerKeys.erase(0, 1);
    s.CallerScanTaken = s.CallerScanDue;
    // On the line a 0 is always the first of an extended key's two values.
    s.CallerScanDue = !s.CallerScanTaken && key == 0;
    if (DoorHooks.RemoteKeyFilter)
        key = DoorHooks.RemoteKeyFilter(key);
    s.IdleSeconds = 0;
    return key;
}

// One key from whichever side has one, the local keyboard first; 0 when
// neither gave a key.
[[gnu::hot]] uint8_t TakeKey()
{
    DoorSessionRecord& s = DoorSession;
    s.CallerScanTaken = false;
    // The two values of the caller's extended key stay together.
    if (s.CallerScanDue && s.RemoteInput && !s.CallerKeys.empty())
        return TakeCallerKey();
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
    // caller who hangs up would leave the door hanging). A key begun in an
    // earlier pass is finished, or its delay runs out, in this one.
    bool remoteWaiting = RemoteKeyWaiting();
    if ((remoteWaiting || s.CallerDecoder.Pending()) && s.RemoteInput && s.BaudRate != 0) {
        if (s.CallerKeys.empty() && ReceiveCallerBytes(remoteWaiting))
            s.IdleSeconds = 0;  // a byte that makes no key is still the caller's
        if (!s.CallerKeys.empty())
            return TakeCallerKey();
        return 0;
    }
    if (s.ReleaseSlices) {
        passStatusValid = false;
        GiveUpTimeSlice();
    }
    return 0;
}

// warn: the warning minute's bells may sound; only a key wait gives them.
[[gnu::hot]] void WatchInactivity(bool warn)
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
            PutText(IdleColumn, s.StatusBarLine, IdleText(s.IdleSeconds), s.IdleWarnAttr);
        if (warn && !s.InactivityWarned) {
            DoorWrite("\a\a");
            passStatusValid = false;
            Clk->Delay(500);
            DoorWrite("\a");
            s.InactivityWarned = true;
        }
    } else if (s.IdleSeconds > IdleShownAfter && s.StatusBarLine > 0) {
        PutText(IdleColumn, s.StatusBarLine, IdleText(s.IdleSeconds), s.IdleAttr);
    } else if (s.StatusBarLine > 0) {
        PutText(IdleColumn, s.StatusBarLine, NoIdleText, s.IdleAttr);
    }
}

[[gnu::hot]] void WatchTimeLeft(bool warn)
{
    DoorSessionRecord& s = DoorSession;
    if (s.SecondsLeft <= 0) {
        // The sign once, before the minutes and seconds of the overdraft.
        if (s.StatusBarLine > 0)
            PutText(TimeLeftColumn, s.StatusBarLine,
                    TextFor(overdraftText, s.SecondsLeft,
                            [](int64_t left) {
                                return PadRight(std::string(1, '-') + MinutesSeconds(left < 0 ? -left : left),
                                                TimeLeftWidth);
                            }),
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
                TextFor(timeLeftText, s.SecondsLeft,
                        [](int64_t left) { return PadRight(MinutesSeconds(left), TimeLeftWidth); }),
                s.TimeLeftAttr);
}

[[gnu::hot]] void WatchCarrier()
{
    if (DoorSession.BaudRate == 0) {
        // The SysOp's terminal gone (the window closed) ends a local
        // session as a hang-up ends a remote one: nobody is left to type.
        if (!Kbd->Present())
            CallHook(DoorHooks.OnCarrierLost);
        return;
    }
    uint16_t status = passStatusValid ? passStatus : Link->Status(FossilPort());
    passStatusValid = false;
    if ((status & FossilCarrier) == 0)
        CallHook(DoorHooks.OnCarrierLost);
}

} // namespace

[[gnu::hot]] bool RemoteKeyWaiting()
{
    if (!SessionReady())
        return false;
    if (DoorSession.BaudRate == 0)
        return false;
    if (!DoorSession.CallerKeys.empty())
        return true;
    return CallerDataWaiting();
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
    DoorSession.CallerKeys.clear();
    DoorSession.CallerDecoder.Reset();
    DoorSession.CallerScanDue = false;
    if (DoorSession.BaudRate != 0)
        Link->PurgeInput(FossilPort());
}

// The endings only: a warning sent now would land in the middle of what is
// being written (inside an escape code, say); the next key wait gives it.
void WatchWhileSending()
{
    // Inside a write, not a pass: the carrier is looked at afresh.
    passStatusValid = false;
    AccountTime();
    WatchInactivity(false);
    WatchTimeLeft(false);
    WatchCarrier();
}

[[gnu::hot]] uint8_t WaitKey()
{
    if (!SessionReady())
        return 0;
    uint8_t key = 0;
    DoorSession.InactivityWarned = false;
    do {
        passStatusValid = false;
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

[[gnu::hot]] uint8_t WaitTypedKey()
{
    uint8_t key = WaitKey();
    return DoorSession.CallerScanTaken ? 0 : key;
}

[[gnu::hot]] void GiveUpTimeSlice()
{
    // Waits for input rather than spinning: a door idling on a multi-node
    // host must not burn a core. Nothing the wait shows or decides changes
    // between two whole seconds, so that is as long as it sleeps.
    Clk->IdleWait();
}
