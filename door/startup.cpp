// The door's entry: command line, where the drop file is, and the two local
// error screens that end a run before any session exists.
#include "door/door.h"

#include <cstdlib>

#include "common/textutil.h"
#include "doordriver/session.h"
#include "platform/interfaces.h"
#include "platform/screen.h"

const char* const DoorTitle = "DRAV.EXE [*/*] Dravgate for RemoteAccess v2.xx";
const char* const DoorCredit = "Caller verification door by the Dravgate developers";
const char* const DoorAuthorCredit =
    "DRAV.EXE * Dravgate caller verification door, by the Dravgate developers";
const char* const ThanksCredit = "Dravgate, by the Dravgate developers.";

static const char* const DropFileName = "DORINFO1.DEF";
static const char* const Door32FileName = "DOOR32.SYS";

static void WriteSyntaxLines()
{
    SayLocalLn("Syntax: DRAV.EXE <Path to DORINFO1.DEF>");
    SayLocalLn("        or");
    SayLocalLn("        DRAV.EXE <Enter> (ONLY if DORINFO1.DEF is in Current Directory)");
}

static void Beep3()
{
    for (int i = 0; i < 3; ++i)
        ConWriteChar(7);
}

[[noreturn]] static void CloseLogAndExit(DoorState& state)
{
    LogClosingRule(state.Log);
    CloseActivityLog(state.Log);
    Host->Exit(0);
    // The host never comes back from Exit; a virtual call carries no promise.
    std::abort();
}

void ShowUsageScreen(DoorState& state)
{
    ConClrScr();
    Beep3();
    SayLocalLn(CentreText(DoorTitle, 79));
    SayLocalLn(CentreText(DoorCredit, 79));
    SayLocal(Replicate("\xC4", 80));
    WriteSyntaxLines();
    ConWriteLn();

    LogSessionLine(state.Log);
    LogEntry(state.Log, ": Too Many Parameters Passed!");
    LogEntry(state.Log, ": Displayed Syntax/Usage Screen, DRAV Aborted..");
    CloseLogAndExit(state);
}

void ShowNotFoundScreen(DoorState& state)
{
    ConClrScr();
    SayLocalLn(DoorAuthorCredit);
    ConTextColour(9);
    ConWriteLn(Replicate("\xC4", 80));
    Beep3();
    SayLocalLn("File: DORINFO1.DEF Not Found in Current Directory!");
    SayLocalLn("DRAV.EXE Aborted..");
    ConWriteLn();
    WriteSyntaxLines();

    LogSessionLine(state.Log);
    LogEntry(state.Log, ": No Parameter Passed!");
    LogEntry(state.Log, ": DORINFO1.DEF Not Found in Current Directory!");
    LogEntry(state.Log, ": DRAV.EXE Aborted..");
    CloseLogAndExit(state);
}

void DoorMain(DoorState& state, const std::vector<std::string>& arguments)
{
    Host->SetBreakCheck(false);
    OpenActivityLog(state.Log, "DRAV.LOG", DoorLogTitle);

    if (arguments.size() > 1)
        ShowUsageScreen(state);

    // With no argument this becomes a lone backslash: the root directory.
    state.DropDirectory = CutText(arguments.empty() ? std::string() : arguments[0], 255);
    if (state.DropDirectory.empty() || state.DropDirectory.back() != '\\')
        state.DropDirectory = CutText(state.DropDirectory + "\\", 255);

    // A DORINFO1.DEF left in the current directory wins over the argument.
    if (FileExists(DropFileName))
        RunDoorSession(state, DropFileName, false);
    if (!arguments.empty()) {
        // BBS software usually passes the drop file itself: DORINFO2.DEF on
        // node 2, or DOOR32.SYS. FileExists is false for a directory.
        const std::string named = CutText(arguments[0], 255);
        if (FileExists(named))
            RunDoorSession(state, named, true);
    }
    const std::string dorinfo = CutText(state.DropDirectory + DropFileName, 255);
    if (FileExists(dorinfo))
        RunDoorSession(state, dorinfo, true);
    // The root directory stands in only for DORINFO1.DEF, as it always has.
    if (!arguments.empty()) {
        const std::string door32 = CutText(state.DropDirectory + Door32FileName, 255);
        if (FileExists(door32))
            RunDoorSession(state, door32, true);
    }
    ShowNotFoundScreen(state);
}
