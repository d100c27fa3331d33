#include "doordriver/init.h"
#include "editor/editor.h"
#include "platform/interfaces.h"

int main()
{
    // First of all: a Ctrl-C typed while the terminal is still in cooked
    // mode must not end the program half set up.
    IgnoreInterruptKeys();
    InstallRealPlatform(ProgramKind::Editor);
    InitDoorDriver();
    RunEditor();
}
