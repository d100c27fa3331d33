// The door's entry: command line, where the drop file is, and the two local
// error screens that end a run before any session exists.
#include "door/door.h"

#include <algorithm>

#include "doordriver/dropfile.h"
#include "doordriver/session.h"
#include "platform/interfaces.h"
#include "platform/screen.h"
#include "platform/text.h"

const char* const DoorTitle = "DRAV.EXE [*/*] Dravgate for RemoteAccess v2.xx";
const char* const DoorCredit = "Caller verification door by the Dravgate developers";
const char* const DoorAuthorCredit =
    "DRAV.EXE * Dravgate caller verification door, by the Dravgate developers";
const char* const ThanksCredit = "Dravgate, by the Dravgate developers.";

static const char* const DropFileName = "DORINFO1.DEF";
// What a directory argument is searched for, in this order.
static const char* const DirectoryDropFiles[] = {"DORINFO1.DEF", "DOOR32.SYS", "DOOR.SYS",
                                                 "CHAIN.TXT"};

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

void NoteVerdict(int code)
{
    DoorSession.ExitCode = static_cast<uint8_t>(code);
    Host->SetTerminationCode(code);
}

[[noreturn]] static void CloseLogAndExit(DoorState& state)
{
    LogClosingRule(state.Log);
    CloseActivityLog(state.Log);
    ExitProgram(ExitNotVerified);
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

void ShowNotFoundScreen(DoorState& state, const std::string& reason)
{
    ConClrScr();
    SayLocalLn(DoorAuthorCredit);
    ConTextColour(9);
    ConWriteLn(Replicate("\xC4", 80));
    Beep3();
    SayLocalLn("File: DORINFO1.DEF Not Found in Current Directory!");
    // On the screen the reason is broken at a blank to fit the 80 columns;
    // the log keeps it on one line.
    for (std::string rest = reason; !rest.empty();) {
        size_t cut = rest.size() <= 79 ? rest.size() : rest.rfind(' ', 79);
        if (cut == std::string::npos || cut == 0)
            cut = std::min<size_t>(rest.size(), 79);
        SayLocalLn(rest.substr(0, cut));
        rest = rest.substr(cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
    }
    SayLocalLn("DRAV.EXE Aborted..");
    ConWriteLn();
    WriteSyntaxLines();

    LogSessionLine(state.Log);
    if (!reason.empty())
        LogEntry(state.Log, ": " + reason);
    LogEntry(state.Log, ": No Parameter Passed!");
    LogEntry(state.Log, ": DORINFO1.DEF Not Found in Current Directory!");
    LogEntry(state.Log, ": DRAV.EXE Aborted..");
    CloseLogAndExit(state);
}

// The first drop file that is there. One that is there but cannot be opened
// now (no descriptor left, no read permission, not trusted) is found with
// its error, which ends the run: taken for a missing file it would end the
// run as if all were well, and a BBS that goes on after that lets the
// caller in unchecked.
DropFileFound FindDropFile(DoorState& state, const std::vector<std::string>& arguments)
{
    const auto there = [](const std::string& name, const char* how, bool fromArgument,
                          DropFileFound& found) {
        const int status = ReadableFileStatus(name);
        if (status == DosFileNotFound || status == DosPathNotFound)
            return false;
        found = {name, how, status, fromArgument};
        return true;
    };
    // With no argument this becomes a lone backslash: the root directory.
    state.DropDirectory = CutText(arguments.empty() ? std::string() : arguments[0], 255);
    if (state.DropDirectory.empty() || state.DropDirectory.back() != '\\')
        state.DropDirectory = CutText(state.DropDirectory + "\\", 255);

    DropFileFound found;
    // A DORINFO1.DEF left in the current directory wins over the argument.
    if (there(DropFileName, "in the door's current directory, which wins over the argument", false, found))
        return found;
    // BBS software usually passes the drop file itself: DORINFO2.DEF on
    // node 2, DOOR32.SYS, DOOR.SYS. A directory is not there as a file.
    if (!arguments.empty() && there(CutText(arguments[0], 255), "the file the argument names", true, found))
        return found;
    // With no argument the root directory is looked in for DORINFO1.DEF
    // alone, the file a BBS that passes nothing writes; the other formats are
    // found in a directory only where an argument names it.
    for (const char* name : DirectoryDropFiles) {
        if (there(CutText(state.DropDirectory + name, 255),
                  arguments.empty() ? "in the root directory (no argument)" : "in the directory the argument names",
                  true, found))
            return found;
        if (arguments.empty())
            break;
    }
    return {};
}

// Runs the session on the drop file found, unless the file is none the door
// reads or names no caller: then it is refused as not there, with a log line
// that says why. An empty name would be found in every record.
[[noreturn]] static void RunOnDropFile(DoorState& state, const std::string& dropFile,
                                      bool fromArgument)
{
    if (DropFileKindOf(dropFile) == DropFileKind::Unknown)
        ShowNotFoundScreen(state, LogSafeName(dropFile) + " Is Not a Drop File (DRAV Reads " +
                                      DropFileNames + ")");
    // Read once, here: a file without a name gets its own screen before
    // any session.
    ReadDropFileNamed(dropFile);
    if (DoorSession.UserName.find_first_not_of(' ') == std::string::npos)
        ShowNotFoundScreen(state, "No Caller Name in " + LogSafeName(dropFile) + "!");
    RunDoorSession(state, fromArgument);
}

// The options, taken out of the arguments; what is left are the parameters.
static std::vector<std::string> TakeOptions(DoorState& state,
                                            const std::vector<std::string>& arguments)
{
    std::vector<std::string> parameters;
    for (const std::string& argument : arguments) {
        if (argument == "--local")
            state.LocalRequested = true;
        else if (argument == "--check")
            state.CheckRequested = true;
        else
            parameters.push_back(argument);
    }
    return parameters;
}

void DoorMain(DoorState& state, const std::vector<std::string>& commandLine)
{
    // Until the caller is verified, every way out says so.
    NoteVerdict(ExitNotVerified);
    const std::vector<std::string> arguments = TakeOptions(state, commandLine);
    // Before anything is drawn: whose terminal the door's own is.
    if (View)
        View->SetSysOpConsole(state.LocalRequested);
    Host->SetBreakCheck(false);
    if (state.CheckRequested)
        RunCheck(state, arguments);
    OpenActivityLog(state.Log, "DRAV.LOG", DoorLogTitle);

    if (arguments.size() > 1)
        ShowUsageScreen(state);

    const DropFileFound found = FindDropFile(state, arguments);
    if (found.Name.empty())
        ShowNotFoundScreen(state);
    if (found.Status != 0)
        EndWithRunTimeError(found.Status);
    RunOnDropFile(state, found.Name, found.FromArgument);
}
