// Opening the session with the caller, and DTR.
#pragma once

#include <cstdint>
#include <string>

// The names are taken as they are: the drop file's reader cut them.
void OpenSession(int32_t comPort, int32_t baudRate, const std::string& userName,
                 const std::string& userAlias, int32_t secondsLeft, uint8_t graphicsMode,
                 uint8_t statusBarLine);
// The same on the fields that the drop file's reader left in DoorSession.
void OpenSessionFromDropFile(uint8_t statusBarLine);
// Raises or lowers DTR in a remote session; nothing in a local one.
void SetDtr(bool on);
