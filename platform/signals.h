// The signals a door must live with: a line that hangs up, a BBS that ends
// the door, and a Ctrl-C that is only a key.
//
// Any wait may end the program. A handler only sets a flag and wakes the
// waits (SignalWakeFd); it ends nothing itself, since it may come in the
// middle of writing a record. Every wait of the platform (the clock's delay
// and idle wait, a key wait, a receive from the line, a write held up by a
// line that takes nothing) returns at the signal and calls
// EndIfTerminationRequested, which ends the program at a SIGTERM through the
// host given to EndProgramThrough: what the caller has not yet been sent is
// dropped, the line and the terminal are restored, the exit code is the one
// set with SetTerminationExitCode (0 until then).
// A SIGHUP ends nothing here: the link reports the carrier gone, and the
// session above ends as at any lost carrier; a pause ends at once (there is
// nobody left to read), and only a key wait with no keyboard, which nothing
// could end otherwise, ends the program at once.
// Once the ending has begun (NoteExitStarted) no wait starts it again, and a
// line that takes nothing for a whole second is given up, not waited for.
#pragma once

#include <ctime>

struct ProgramHost;

// Ignores the signals of a terminal's interrupt, quit and suspend keys, so
// that a caller on a line still in cooked mode cannot end or stop the program
// before it has made the line raw. Called before anything else by each main.
void IgnoreInterruptKeys();

// SIGPIPE ignored; SIGHUP and SIGTERM noted by flags (they interrupt waits).
void InstallSignalHandlers();
// SIGINT and SIGQUIT: default action when on, ignored when off.
void SetInterruptSignals(bool on);

// While on, the calling thread gets a SIGALRM at every whole second of the
// monotonic clock, so that a write or a drain blocked on the line returns
// (EINTR) and the time can be looked at.
void StartLineTicks();
void StopLineTicks();

// The line hung up (SIGHUP seen); stays set.
bool HangupSignalled();
// SIGTERM seen: the program is to end at its next wait.
bool TerminationRequested();
// For tests: forget both.
void ClearSignalFlags();

// Set once the program has begun to end, so that waits inside the ending do
// not start it again.
void NoteExitStarted();
bool ExitStarted();

// Readable once a caught signal has come: every wait without a time limit
// polls it as well, so a signal that comes just before the wait is not missed.
int SignalWakeFd();
// Empties it again (the flags stay).
void DrainSignalWake();

// The host whose Exit ends the program at a SIGTERM; none (the default)
// leaves the flag to be looked at. InstallRealPlatform gives the real host.
void EndProgramThrough(ProgramHost* host);

// The code a SIGTERM, or a hang-up that nothing else can end, exits with.
void SetTerminationExitCode(int code);
int TerminationExitCode();

// Ends the program (the host's Exit with that code) when SIGTERM was seen and the ending
// has not begun. Every wait calls it, so a program never ends half-way
// through writing a record.
void EndIfTerminationRequested();

// From a moment nanoseconds into a second to the start of the next one, the
// longest a wait sleeps before it looks at the time again; at a whole second
// that is a whole second (tv_nsec stays below 10^9, as ppoll requires).
timespec TimeToNextSecond(long nanoseconds);
