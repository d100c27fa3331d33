// drav: the caller-verification door, started by the BBS for one caller.
#include <string>
#include <vector>

#include "door/door.h"
#include "doordriver/init.h"
#include "platform/install.h"
#include "platform/signals.h"

int main(int argc, char** argv)
{
    // First of all: a Ctrl-C on a line the BBS left in cooked mode must not
    // end the program before it is set up.
    IgnoreInterruptKeys();
    InstallRealPlatform();
    InitDoorDriver();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    DoorState state;
    DoorMain(state, arguments);
}
