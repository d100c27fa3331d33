// The signals a door must live with: a line that hangs up, a BBS that ends
// the door, and a Ctrl-C that is only a key.
#pragma once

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

// Ends the program (Host->Exit(0)) when SIGTERM was seen and the ending has
// not begun. Every wait calls it, so a program never ends half-way through
// writing a record.
void EndIfTerminationRequested();
