#include "doordriver/session.h"
#include "editor/editor.h"
#include "platform/interfaces.h"

int main()
{
    InstallRealPlatform();
    InitDoorDriver();
    RunEditor();
}
