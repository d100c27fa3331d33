// One caller's run from the drop file to the end of the session.
#include "door/door.h"

#include "common/textutil.h"
#include "doordriver/display.h"
#include "doordriver/dropfile.h"
#include "doordriver/input.h"
#include "doordriver/link.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "doordriver/sessionend.h"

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

void RunDoorSession(DoorState& state, const std::string& dropFile, bool fromArgument)
{
    ReadDropFileNamed(dropFile);
    OpenSessionFromDropFile(25);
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
