// The real platform, put in place once by each program's main: the top of
// platform/, over every implementation it installs.
#pragma once

// Which program runs: the door serves a caller on its standard input and
// output; the editor never serves one, so its local screen may be the
// terminal found there when it has no controlling terminal.
enum class ProgramKind { Door, Editor };

// Installs the real implementations for this process (terminal, standard
// input/output link, clocks, signals). Called by each main right after
// IgnoreInterruptKeys.
void InstallRealPlatform(ProgramKind kind = ProgramKind::Door);
