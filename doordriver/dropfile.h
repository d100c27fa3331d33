// Reads the BBS's door information file into DoorSession.
#pragma once

#include <string>

// path is empty or a directory ending in a backslash; the file read is
// path + "DORINFO1.DEF". StatusCode 9 when it cannot be opened.
void ReadDropFile(const std::string& path);
