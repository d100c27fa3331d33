// DOS names on POSIX files. Backslashes become slashes, a leading backslash
// is the root directory (a setting, so tests need not touch "/"), and the
// last part of a name is looked up exactly first, then case-insensitively in
// its directory. Files the programs create keep the name as written.
#pragma once

#include <string>
#include <string_view>

// The directory that a leading backslash names; "/" unless a test changes it.
void SetRootDirectory(std::string directory);
// The POSIX path for a DOS name, with the case-insensitive lookup applied.
std::string MapDosName(std::string_view dosName);
// The current directory's path, or "(unknown)".
std::string CurrentDirectoryPath();
