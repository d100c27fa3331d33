// One caller's run from the drop file to the end of the session.
#include "door/door.h"

#include <cstdlib>

#include "doordriver/display.h"
#include "doordriver/dropfile.h"
#include "doordriver/input.h"
#include "doordriver/link.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/sessionend.h"
#include "platform/files.h"
#include "platform/interfaces.h"
#include "platform/text.h"

void ShowOpeningScreen()
{
    // Only the current directory is looked at, wherever the drop file was.
    if (!FileExists("DRAVOPEN.ANS") && !FileExists("DRAVOPEN.ASC"))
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

// A remote session with nothing on the line: the door is set up wrong in the
// BBS, and a run that went on would end as a hang-up and let the caller
// through unchecked.
[[noreturn]] static void EndWithoutCaller(DoorState& state)
{
    LogSessionLine(state.Log);
    LogEntry(state.Log, std::string(": ") + NoCallerText);
    LogClosingRule(state.Log);
    CloseActivityLog(state.Log);
    Host->Fail(1, NoCallerText);
    // The host never comes back from Fail; a virtual call carries no promise.
    std::abort();
}

void RunDoorSession(DoorState& state, const std::string& dropFile, bool fromArgument)
{
    ReadDropFileNamed(dropFile);
    OpenSessionFromDropFile(25);
    if (DoorSession.BaudRate != 0 && DoorSession.StatusCode == StatusNoFossil)
        EndWithoutCaller(state);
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
