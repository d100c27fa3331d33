// Opening a file by its DOS name (dos_names.h) so that no other user's file
// is ever used in place of ours.
//
// Only regular files are opened, and never so that the open could wait (a
// FIFO is refused at once). A symbolic link as the last part of a name is
// followed only when it belongs to this program's user or to root; a file
// the programs create is made under its own name, never through a link.
// Whatever name led to it, the open file itself must be a regular file of
// this program's user or of root with no other name (no hard link): a file
// planted by another user is refused as a planted link is. Each refusal is
// DOS error 5.
//
// An open that fails because the system is short of descriptors or memory
// ends the program with its run-time error (4 for too many open files),
// tested or not: such a file may well be there, and must never be taken for
// a missing one.
//
// Two kinds of failure handling, as the programs need: "tested" operations
// return a DOS error number (0 ok) and leave nothing pending; every other
// failure ends the program through Host->RunTimeError (100 read past the end
// of a record file, 101 incomplete write, else the DOS number of the open).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

// DOS error numbers of a failed open.
constexpr int DosFileNotFound = 2;
constexpr int DosPathNotFound = 3;
constexpr int DosTooManyOpenFiles = 4;
constexpr int DosAccessDenied = 5;
constexpr int DosReadPastEnd = 100;
constexpr int DosWriteIncomplete = 101;
// An operation on a file that is not open in the direction it needs.
constexpr int DosFileNotOpen = 103;

// The DOS error number of opening the file for reading and writing: 0 when
// it can be, 2 or 3 when it is not there (the empty name is 2), 5 for a file
// refused, or without write permission, or with no write bit at all even for
// root.
int FileOpenError(std::string_view dosName);
// FileOpenError is 0.
bool FileCanOpenReadWrite(std::string_view dosName);
// FileCanOpenReadWrite, for a name that is not empty.
bool FileExists(const std::string& name);

// Size in bytes, or -1 when the file cannot be opened.
int64_t FileSizeOf(std::string_view dosName);

// Files the programs only read, such as the drop file.
// 0 when the file is there and can be opened for reading: its write
// permission does not matter. DosFileNotFound or DosPathNotFound when it is
// not there, or is not a regular file. DosAccessDenied for a regular file
// that the opens above refuse to use (a link that is not trusted, a file
// that is not ours, one with a second name) or that may not be read, and
// DosTooManyOpenFiles or DosAccessDenied when it may well be there but
// cannot be opened now: no descriptor or memory left, a directory on the
// way that may not be searched. A caller must not take the second kind for
// the first: the file is not missing.
int ReadableFileStatus(std::string_view dosName);

// ---- For the text and record files.
// Opens a mapped DOS name; on failure returns -1 and sets the DOS error. With
// create, a missing file is made under its own name and never through a link
// (O_EXCL), and is left readable and writable by us whatever the umask takes
// away, so that the next run can open it again, and writable by nobody else
// whatever the umask lets through. Anything but a regular file is refused: a
// directory, which holds no text or records, and a FIFO or a device, because
// the programs cannot use one; so is a file that is not trusted. A system
// short of descriptors or memory ends the program here with the run-time
// error.
int OpenDos(std::string_view dosName, int flags, mode_t mode, int& dosError, bool create = false);
// Closes the descriptor if open, and leaves -1 in its place.
void CloseFd(int& fd);
