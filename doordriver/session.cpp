#include "doordriver/session.h"

DoorSessionRecord DoorSession;
DoorHooksTable DoorHooks;

int FossilPort() { return DoorSession.ComPort - 1; }
