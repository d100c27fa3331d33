// The door program: start-up, the session run and the verification and
// enrolment dialogue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/actlog.h"
#include "common/records.h"
#include "platform/record_files.h"

// Everything the door keeps between its steps: one instance, made by the
// program's main and passed to each step that needs it.
struct DoorState {
    ActivityLog Log;              // DRAV.LOG, open from start-up to the end
    UserRecord Buffer;            // the record read last, or the one appended
    RecordFile Records;           // DRAV.DAT during the dialogue
    std::string DropDirectory;    // capacity 255; ends with a backslash once set
    std::string CallerName;       // capacity 35
    std::string TypedName;        // capacity 35
    int16_t TriesLeft = 3;
    bool CallerFound = false;
    // --local: the SysOp's own session at the console. Only the SysOp can
    // ask for it: on Linux a drop file that says "local" may well have been
    // written for a caller on the door's terminal.
    bool LocalRequested = false;
    // --check: say what the door makes of the run, and run no session.
    bool CheckRequested = false;
};

// The drop file of this run, as the door looks for it: the first one there,
// and how it was found. Status is 0 when it may be read, else the DOS error
// of the refusal; Name is empty when none is there.
struct DropFileFound {
    std::string Name;
    const char* How = "";
    int Status = 0;
    bool FromArgument = false;
};
DropFileFound FindDropFile(DoorState& state, const std::vector<std::string>& arguments);
// The report of --check, on the line the session would use or on standard
// output; a session is never run and nothing is written. Ends the program.
[[noreturn]] void RunCheck(DoorState& state, const std::vector<std::string>& arguments);

// The exit code is the verdict, for a BBS that can act on it: 0 lets the
// caller in; every ending that leaves the caller unverified exits with
// ExitNotVerified. 1 is a door with no line at all; a file error exits with
// its run-time error number.
constexpr int ExitVerified = 0;
constexpr int ExitNoLine = 1;
constexpr int ExitNotVerified = 77;
// The exit code from now on, whichever way the run ends.
void NoteVerdict(int code);

// The fixed texts of the door's screens and log.
extern const char* const DoorTitle;         // "DRAV.EXE [*/*] Dravgate for RemoteAccess v2.xx"
extern const char* const DoorCredit;        // credit line under the title
extern const char* const DoorAuthorCredit;  // the not-found screen's credit line
extern const char* const ThanksCredit;      // after "Thanks for Using DRAV!"
// Logged and on standard error when a remote session has no line, and when
// a local session has no terminal.
extern const char* const NoCallerText;
extern const char* const NoConsoleText;

// The program after the platform and the driver are set up: the arguments
// without the program name, options (--local) among them. Never returns.
[[noreturn]] void DoorMain(DoorState& state, const std::vector<std::string>& arguments);
[[noreturn]] void ShowUsageScreen(DoorState& state);
// reason: a line for the screen and the log (after ": ") saying why a file
// that is there was refused; empty when no drop file was there at all.
[[noreturn]] void ShowNotFoundScreen(DoorState& state, const std::string& reason = "");

// On the drop file read into DoorSession: opens the session, local only
// when the SysOp asked for it, and runs the dialogue; ends the program.
// fromArgument: the file was found through the command-line argument.
[[noreturn]] void RunDoorSession(DoorState& state, bool fromArgument);
void ShowOpeningScreen();

// The dialogue: lookup, then verification (with the failure path) or
// enrolment. Returns on each of its outcomes.
void RunDialogue(DoorState& state);
// The look-up, from the position (record 0): true when a record's user name
// holds the caller's name, the first such record then in buffer; otherwise
// buffer holds the file's last record.
bool FindCaller(RecordFile& records, const std::string& callerName, UserRecord& buffer);
void DrawTitleBox();
void DrawUpperRule();
void DrawLowerRule();
void VerifyCaller(DoorState& state);
void FailCaller(DoorState& state);
void EnrolCaller(DoorState& state);

// The door's usual colours: capitals light grey, small letters white, digits
// light cyan. Say and SayLn go to the caller and the local screen alike;
// SayLocal and SayLocalLn to the local screen only.
void Say(const std::string& text);
void SayLn(const std::string& text);
void SayLocal(const std::string& text);
void SayLocalLn(const std::string& text);
