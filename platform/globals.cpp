/*
 * Defines the shared service pointers, null until InstallRealPlatform or a test sets them.
 */
#include "platform/interfaces.h"

Keyboard* Kbd = nullptr;
FossilLink* Link = nullptr;
Clock* Clk = nullptr;
ConsoleView* View = nullptr;
ProgramHost* Host = nullptr;
