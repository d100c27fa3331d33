// Reads the BBS's door information file into DoorSession. The file's name
// says its format: DORINFO*.DEF, DOOR32.SYS, DOOR.SYS or CHAIN.TXT, in any
// letter case. These are what BBS software on Linux writes.
#pragma once

#include <cstdint>
#include <string>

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

void ReadDorinfoFile(const std::string& fileName);
void ReadDoor32File(const std::string& fileName);
void ReadDoorSysFile(const std::string& fileName);
void ReadChainFile(const std::string& fileName);

// The descriptor that a DOOR32.SYS beside the drop file names for the
// caller's socket (comm type 0 or 2, 3 or more); -1 when there is none.
int32_t SiblingDoor32Handle(const std::string& fileName);

// The speed shown for a line whose drop file names none.
constexpr int32_t NominalSpeed = 38400;

// ---- Shared by the readers.
// The first count lines of the file; a line the file lacks reads as the
// empty text. False, with StatusCode 9, when it cannot be opened.
bool ReadDropLines(const std::string& fileName, std::string* lines, int count);
// Minutes as seconds, kept inside int32; anything this large is cut to the
// session maximum when the session opens.
int32_t SecondsOfMinutes(int32_t minutes);
// UserName: the real name, or the alias when it is empty, cut at 35 and
// proper-cased, so one caller finds the same record through any of the
// files. UserAlias: the alias cut at 35, or the name when it is empty.
void SetCallerNames(const std::string& realName, const std::string& alias);
