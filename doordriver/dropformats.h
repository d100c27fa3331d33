// The readers of the drop-file formats, each filling DoorSession from one
// file, and what they share.
#pragma once

#include <cstdint>
#include <string>

void ReadDorinfoFile(const std::string& fileName);
void ReadDoor32File(const std::string& fileName);
void ReadDoorSysFile(const std::string& fileName);
void ReadChainFile(const std::string& fileName);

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
// The one place a caller's names are cut: the session and the look-up take
// them as they are.
void SetCallerNames(const std::string& realName, const std::string& alias);
