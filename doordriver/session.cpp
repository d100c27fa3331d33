/*
 * Holds the shared session and hooks, and turns the session's port, counted from 1, into the
 * link's, counted from 0.
 */
#include "doordriver/session.h"

DoorSessionRecord DoorSession;
DoorHooksTable DoorHooks;

[[gnu::hot]] int FossilPort() { return DoorSession.ComPort - 1; }
