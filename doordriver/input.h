// Keys from either side, with the time accounting and the watchdogs.
#pragma once

#include <cstdint>

uint8_t WaitKey();
bool RemoteKeyWaiting();
bool KeyWaiting();
void FlushInput();
