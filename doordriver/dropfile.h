// Reads the BBS's door information file into DoorSession: the DORINFO
// format, or DOOR32.SYS, which most Linux BBS software writes as well.
#pragma once

#include <string>

// path is empty or a directory ending in a backslash; the file read is
// path + "DORINFO1.DEF". StatusCode 9 when it cannot be opened.
void ReadDropFile(const std::string& path);

// The drop file by its full DOS name, in the format its name says:
// DOOR32.SYS (in any letter case) is read as DOOR32.SYS, every other name as
// DORINFO, so DORINFO2.DEF of node 2 is read as well. StatusCode 9 when it
// cannot be opened.
void ReadDropFileNamed(const std::string& fileName);
bool IsDoor32Name(const std::string& fileName);

void ReadDorinfoFile(const std::string& fileName);
void ReadDoor32File(const std::string& fileName);
