// Text files by their DOS names, and the lock and the writes that every
// writer of a file shares (the record files' too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/trusted_open.h"

// Text files: lines ended by CR LF when written; when read, CR ends a
// line, an LF right after it is skipped, a lone LF ends a line too, Ctrl-Z
// ends the file, and a read past the end gives the empty text.
struct TextFile {
    int Fd = -1;
    // Read buffer.
    std::string Buffer;
    size_t BufferPos = 0;
    bool AtEnd = false;
    bool Writing = false;
};

// Files open for writing are written at their end (O_APPEND), each write
// under an exclusive lock on the whole file that every writer takes, so that
// several processes can write one file: their writes never overlap, and a
// write that stops short is taken back before run-time error 101. A text file
// is created with mode 0644 at most: a log that another local user may write
// could be forged or cut. A file that is there keeps its mode.
int TextOpenRead(TextFile& f, std::string_view dosName);   // tested
int TextOpenAppend(TextFile& f, std::string_view dosName); // tested
// Opens for appending, creating the file empty when it is missing; a file
// that is there is never emptied. Tested.
int TextOpenAppendOrCreate(TextFile& f, std::string_view dosName);
void TextWrite(TextFile& f, std::string_view text);
// Writes the text only when the file is empty, as one write under the lock,
// so that of several writers one alone writes it; true when it did.
bool TextWriteIfEmpty(TextFile& f, std::string_view text);
void TextWriteLine(TextFile& f, std::string_view text);
std::string TextReadLine(TextFile& f);
// One byte; Ctrl-Z and the end of the file both end it (TextEof true after).
uint8_t TextReadChar(TextFile& f);
bool TextEof(TextFile& f);
void TextClose(TextFile& f);

// ---- The lock and the writes, shared with the record files.
// An exclusive lock on the whole file, taken by every writer of a records
// file or a log. Open-file-description locks, so that two opens of the file
// exclude each other even within one process; a file system without locks is
// still written, without one, so that the door runs there all the same.
// False when no lock was taken, as on a file system without locks.
bool LockWhole(int fd, bool lock);
// Writes all of the bytes, at the offset or (offset -1) at the file's own
// position; false when the write stopped short (a full disk, the file-size
// limit, an I/O error). written counts what did reach the file.
bool WriteAllAt(int fd, const void* bytes, size_t size, off_t offset, size_t* written = nullptr);
