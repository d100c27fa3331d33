// The door driver's start.
#pragma once

// Fills DoorSession and DoorHooks with their defaults and finds the
// environment. Each program's main calls it right after installing the
// platform, before anything else.
void InitDoorDriver();
