// Keys from either side, with the time accounting and the watchdogs.
#pragma once

#include <cstdint>

uint8_t WaitKey();
// WaitKey for typing into a line: a cursor or function key that the caller's
// terminal sent as a sequence stands for no character and is dropped whole
// (0). The local keyboard's extended keys still give their scan codes.
uint8_t WaitTypedKey();
bool RemoteKeyWaiting();
bool KeyWaiting();
void FlushInput();
// The endings of a pass of the key wait, without a key or a warning: for the
// time that output to the caller is held up by a caller who does not read,
// who is still held to the limits and whose hang-up still ends the session.
void WatchWhileSending();
// The wait's idle step when no key is waiting.
void GiveUpTimeSlice();
