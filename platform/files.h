// DOS file services on POSIX files. Names are DOS names: backslashes become
// slashes, a leading backslash is the root directory (a setting, so tests need
// not touch "/"), and the last part of a name is looked up exactly first, then
// case-insensitively in its directory. Files the programs create keep the name
// as written.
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

// DOS error numbers of a failed open.
constexpr int DosFileNotFound = 2;
constexpr int DosPathNotFound = 3;
constexpr int DosTooManyOpenFiles = 4;
constexpr int DosAccessDenied = 5;
constexpr int DosReadPastEnd = 100;
constexpr int DosWriteIncomplete = 101;

// The directory that a leading backslash names; "/" unless a test changes it.
void SetRootDirectory(std::string directory);
// The POSIX path for a DOS name, with the case-insensitive lookup applied.
std::string MapDosName(std::string_view dosName);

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

// ---- Text files: lines ended by CR LF when written; when read, CR ends a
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

// ---- Files of fixed-size records.
struct RecordFile {
    int Fd = -1;
    int RecordSize = 0;
    int64_t Position = 0;  // record number of the next read or write
    // Set by RecordOpen: group or others may read the file.
    bool OthersMayRead = false;
};

// Opens an existing file for reading and writing; tested.
int RecordOpen(RecordFile& f, std::string_view dosName, int recordSize);
// Makes the file hold the first record alone: created when missing (mode
// 0600, since records files hold every caller's secret answer), emptied when
// it holds no whole record. Done under the lock, and a file that holds a
// record by then is left as it is, so that two nodes starting a new file at
// once cannot wipe each other's records. Failure is a run-time error.
void RecordCreate(RecordFile& f, std::string_view dosName, int recordSize, const uint8_t* first);
void RecordSeek(RecordFile& f, int64_t record);
// Reads the record at the position; a read past the last whole record is
// run-time error 100.
void RecordRead(RecordFile& f, uint8_t* data);
// Reads as many whole records as follow the position, up to count, into data
// (room for count records), in as few reads as the file gives them; moves the
// position past them and returns how many were read, 0 at the end. Bytes of a
// record cut short at the end are not counted. A failed read is run-time
// error 100.
int64_t RecordReadBlock(RecordFile& f, uint8_t* data, int64_t count);
// Writes at the position under an exclusive advisory lock held only for the
// write; an incomplete write is run-time error 101, once the file has been
// put back as it was under the same lock (its length and the bytes that the
// write went over), so that no part of a record stays behind.
void RecordWrite(RecordFile& f, const uint8_t* data);
// Positions at the number of whole records and writes there, both under one
// lock, so two nodes appending at once both keep their record. An incomplete
// append is put back as above before run-time error 101.
void RecordAppend(RecordFile& f, const uint8_t* data);
int64_t RecordCount(RecordFile& f);
bool RecordEof(RecordFile& f);
void RecordClose(RecordFile& f);

// ---- Files the programs only read, such as the drop file.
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
