// Keys from either side, with the time accounting and the watchdogs.
#pragma once

#include <cstdint>

uint8_t WaitKey();
bool RemoteKeyWaiting();
bool KeyWaiting();
void FlushInput();
// The endings of a pass of the key wait, without a key or a warning: for the
// time that output to the caller is held up by a caller who does not read,
// who is still held to the limits and whose hang-up still ends the session.
void WatchWhileSending();
