#include "doordriver/link.h"

#include "doordriver/input.h"
#include "doordriver/localscreen.h"
#include "doordriver/session.h"
#include "doordriver/statusbar.h"
#include "platform/clock.h"
#include "platform/interfaces.h"
#include "platform/text.h"

namespace {

// The line's half of opening: the hook, the status bar's line, and in a
// remote session the link's driver, with what it says on the bar.
void OpenLine(int32_t comPort, int32_t baudRate, uint8_t statusBarLine)
{
    if (DoorHooks.OnSessionOpen)
        DoorHooks.OnSessionOpen();
    DoorSessionRecord& s = DoorSession;
    s.StatusBarLine = statusBarLine;
    s.ComPort = comPort < 1 ? 1 : comPort;
    s.BaudRate = baudRate;
    s.Online = true;
    s.Initialised = true;

    if (s.BaudRate != 0) {
        DrawStatusBar();
        if (s.StatusBarLine != 0)
            PutText(1, s.StatusBarLine,
                    PadRight(" Initializing Fossil Communications Driver... ", 80), s.BarAttr);
        // Bells are for the caller from now on; the SysOp's speaker stays quiet.
        s.LocalBells = false;
        if (Link->Initialise(FossilPort()) == FossilSignature) {
            std::string ident = Link->Identification(FossilPort());
            ident = ident.substr(0, ident.find('\0'));
            s.FossilIdent = CutText(ident, 80);
            if (s.StatusBarLine != 0)
                PutText(1, s.StatusBarLine, PadRight(" Driver: " + s.FossilIdent, 80),
                        s.BarAttr);
            Link->WhileHeldUp(WatchWhileSending);
        } else {
            s.StatusCode = StatusNoFossil;
        }
        // Leaves the set-up message readable.
        Clk->Delay(1000);
    }
}

// The session's clock from the time left, and the bar with the caller on it.
void StartClock(int32_t secondsLeft)
{
    DoorSessionRecord& s = DoorSession;
    s.SecondsLeft = secondsLeft > 60000 ? 59999 : secondsLeft;
    s.LastClock = ClockSeconds();
    s.IdleSeconds = 0;
    DrawStatusBar();
}

}  // namespace

void OpenSession(int32_t comPort, int32_t baudRate, const std::string& userName,
                 const std::string& userAlias, int32_t secondsLeft, uint8_t graphicsMode,
                 uint8_t statusBarLine)
{
    OpenLine(comPort, baudRate, statusBarLine);
    DoorSession.UserName = userName;
    DoorSession.UserAlias = userAlias;
    DoorSession.GraphicsMode = graphicsMode;
    StartClock(secondsLeft);
}

void OpenSessionFromDropFile(uint8_t statusBarLine)
{
    const DoorSessionRecord& s = DoorSession;
    // The socket the BBS left open is the caller's line when it is one;
    // otherwise the caller is on standard input and output.
    if (s.BaudRate != 0 && s.HandedOverLine >= 0)
        Link->UseHandedOverLine(s.HandedOverLine);
    // The caller's names and graphics stay as the reader left them.
    OpenLine(s.ComPort, s.BaudRate, statusBarLine);
    StartClock(s.SecondsLeft);
}

void SetDtr(bool on)
{
    if (DoorSession.BaudRate == 0)
        return;
    Link->SetDtr(FossilPort(), on);
}
