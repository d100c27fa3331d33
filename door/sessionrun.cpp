// One caller's run from the drop file to the end of the session.
#include "door/door.h"

#include "doordriver/display.h"
#include "doordriver/dropfile.h"
#include "doordriver/input.h"
#include "doordriver/link.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/sessionend.h"
#include "platform/interfaces.h"
#include "platform/text.h"
#include "platform/trusted_open.h"

// A display file is only read: one the door may read is shown, root's 0644
// copy included. The opens still refuse what they do not trust.
static bool ScreenThere(const char* name) { return ReadableFileStatus(name) == 0; }

void ShowOpeningScreen()
{
    // Only the current directory is looked at, wherever the drop file was.
    if (!ScreenThere("DRAVOPEN.ANS") && !ScreenThere("DRAVOPEN.ASC"))
        return;
    ShowFile("DRAVOPEN");
    DoorGotoXY(1, 23);
    Say(CentreText("[/*/ Press a Key /*/]: ", 80));
    FlushInput();
    WaitKey();
    DoorClearScreen();
}

const char* const NoCallerText =
    "The BBS connected no caller to DRAV.EXE: no terminal, socket, pipe or serial line!";
const char* const NoConsoleText =
    "DRAV.EXE --local is for the SysOp at a terminal: no terminal here!";

// A session that cannot be held: logged with the caller it was for, and
// ended before anything is asked. A remote session with nothing on the line
// is a door set up wrong in the BBS, and a run that went on would end as a
// hang-up.
[[noreturn]] static void EndWithoutSession(DoorState& state, const char* why)
{
    LogSessionLine(state.Log);
    LogEntry(state.Log, ": " + std::string(why) + " (Caller: " +
                            LogSafeName(DoorSession.UserName) + ")");
    LogClosingRule(state.Log);
    CloseActivityLog(state.Log);
    FailProgram(ExitNoLine, why);
}

// A caller who leaves unverified is hung up as far as the door holds the
// line: a socket is shut down, a serial line drops DTR.
static void HangUpUnverified()
{
    if (DoorSession.ExitCode != ExitVerified)
        SetDtr(false);
}

void RunDoorSession(DoorState& state, bool fromArgument)
{
    // A drop file's "local" says nothing here: a door the BBS started has
    // the caller on its line. Only the SysOp's --local makes it local.
    if (state.LocalRequested)
        DoorSession.BaudRate = 0;
    else if (DoorSession.BaudRate <= 0)
        DoorSession.BaudRate = NominalSpeed;
    DoorHooks.OnSessionEnd = HangUpUnverified;
    OpenSessionFromDropFile(25);
    if (DoorSession.BaudRate != 0 && DoorSession.StatusCode == StatusNoFossil)
        EndWithoutSession(state, NoCallerText);
    if (DoorSession.BaudRate == 0 && !Kbd->Present())
        EndWithoutSession(state, NoConsoleText);
    if (fromArgument) {
        ShowOpeningScreen();
        LogSessionLine(state.Log);
        LogEntry(state.Log, ": DRAV.EXE Fired up by " + LogSafeName(DoorSession.UserName));
    }

    RunDialogue(state);

    LogClosingRule(state.Log);
    CloseActivityLog(state.Log);
    DoorClearScreen();
    EndSession();
}
