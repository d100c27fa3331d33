// Reads the BBS's door information file into DoorSession. The file's name
// says its format: DORINFO*.DEF, DOOR32.SYS, DOOR.SYS or CHAIN.TXT, in any
// letter case. These are what BBS software on Linux writes. The readers of
// the formats are in dropformats.h.
#pragma once

#include <cstdint>
#include <string>

#include "doordriver/dropformats.h"

enum class DropFileKind { Unknown, Dorinfo, Door32, DoorSys, Chain };

// The kind that the last part of the name (after a slash or backslash)
// names, in any letter case; Unknown for any other name.
DropFileKind DropFileKindOf(const std::string& fileName);
// The names above, for a message that says what the door reads.
extern const char* const DropFileNames;

// path is empty or a directory ending in a backslash; the file read is
// path + "DORINFO1.DEF". StatusCode 9 when it cannot be opened.
void ReadDropFile(const std::string& path);

// The drop file by its full DOS name, in the format its name says.
// StatusCode 9 when it cannot be opened, and for a name of no known kind,
// which is never read: another BBS's file read as one of these would give
// every caller the same wrong name.
void ReadDropFileNamed(const std::string& fileName);

// The descriptor that a DOOR32.SYS beside the drop file names for the
// caller's socket (comm type 0 or 2, 3 or more); -1 when there is none.
int32_t SiblingDoor32Handle(const std::string& fileName);
