// The door's entry: command line, where the drop file is, and the two local
// error screens that end a run before any session exists.
#include "door/door.h"

#include <cstdlib>

#include "common/textutil.h"
#include "doordriver/session.h"
#include "platform/interfaces.h"
#include "platform/screen.h"

DoorState Door;

const char* const DoorTitle = "DRAV.EXE [*/*] Dravgate for RemoteAccess v2.xx";
const char* const DoorCredit = "Caller verification door by the Dravgate developers";
const char* const DoorAuthorCredit =
    "DRAV.EXE * Dravgate caller verification door, by the Dravgate developers";
const char* const ThanksCredit = "Dravgate, by the Dravgate developers.";

static const char* const DropFileName = "DORINFO1.DEF";
static const char* const Door32FileName = "DOOR32.SYS";

static void WriteSyntaxLines()
{
    WriteColouredLn("Syntax: DRAV.EXE <Path to DORINFO1.DEF>", 7, 15, 11);
    WriteColouredLn("        or", 7, 15, 11);
    WriteColouredLn("        DRAV.EXE <Enter> (ONLY if DORINFO1.DEF is in Current Directory)", 7, 15,
                    11);
}

static void Beep3()
{
    for (int i = 0; i < 3; ++i)
        ConWriteChar(7);
}

[[noreturn]] static void CloseLogAndExit()
{
    LogClosingRule(Door.Log);
    CloseActivityLog(Door.Log);
    Host->Exit(0);
    // The host never comes back from Exit; a virtual call carries no promise.
    std::abort();
}

void ShowUsageScreen()
{
    ConClrScr();
    Beep3();
    WriteColouredLn(CentreText(DoorTitle, 79), 7, 15, 11);
    WriteColouredLn(CentreText(DoorCredit, 79), 7, 15, 11);
    WriteColoured(Replicate("\xC4", 80), 7, 15, 11);
    WriteSyntaxLines();
    ConWriteLn();

    LogSessionLine(Door.Log);
    LogEntry(Door.Log, ": Too Many Parameters Passed!");
    LogEntry(Door.Log, ": Displayed Syntax/Usage Screen, DRAV Aborted..");
    CloseLogAndExit();
}

void ShowNotFoundScreen()
{
    ConClrScr();
    WriteColouredLn(DoorAuthorCredit, 7, 15, 11);
    ConTextColour(9);
    ConWriteLn(Replicate("\xC4", 80));
    Beep3();
    WriteColouredLn("File: DORINFO1.DEF Not Found in Current Directory!", 7, 15, 11);
    WriteColouredLn("DRAV.EXE Aborted..", 7, 15, 11);
    ConWriteLn();
    WriteSyntaxLines();

    LogSessionLine(Door.Log);
    LogEntry(Door.Log, ": No Parameter Passed!");
    LogEntry(Door.Log, ": DORINFO1.DEF Not Found in Current Directory!");
    LogEntry(Door.Log, ": DRAV.EXE Aborted..");
    CloseLogAndExit();
}

void DoorMain(const std::vector<std::string>& arguments)
{
    Host->SetBreakCheck(false);
    Door = DoorState{};
    OpenActivityLog(Door.Log, "DRAV.LOG", DoorLogTitle);

    if (arguments.size() > 1)
        ShowUsageScreen();

    // With no argument this becomes a lone backslash: the root directory.
    Door.DropDirectory = CutText(arguments.empty() ? std::string() : arguments[0], 255);
    if (Door.DropDirectory.empty() || Door.DropDirectory.back() != '\\')
        Door.DropDirectory = CutText(Door.DropDirectory + "\\", 255);

    // A DORINFO1.DEF left in the current directory wins over the argument.
    if (FileExists(DropFileName))
        RunDoorSession(DropFileName, false);
    if (!arguments.empty()) {
        // BBS software usually passes the drop file itself: DORINFO2.DEF on
        // node 2, or DOOR32.SYS. FileExists is false for a directory.
        const std::string named = CutText(arguments[0], 255);
        if (FileExists(named))
            RunDoorSession(named, true);
    }
    const std::string dorinfo = CutText(Door.DropDirectory + DropFileName, 255);
    if (FileExists(dorinfo))
        RunDoorSession(dorinfo, true);
    // The root directory stands in only for DORINFO1.DEF, as it always has.
    if (!arguments.empty()) {
        const std::string door32 = CutText(Door.DropDirectory + Door32FileName, 255);
        if (FileExists(door32))
            RunDoorSession(door32, true);
    }
    ShowNotFoundScreen();
}
