// DOS file services on POSIX files.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interfaces.h"

namespace {

constexpr size_t TextBufferSize = 5000;
constexpr size_t TextLineCapacity = 255;
constexpr uint8_t CtrlZ = 26;
// An operation on a file that is not open in the direction it needs.
constexpr int DosFileNotOpen = 103;

std::string RootDirectory = "/";

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

// The DOS name with backslashes turned into slashes and a leading backslash
// replaced by the root directory, before any case lookup.
std::string TranslateDosName(std::string_view dosName)
{
    std::string path;
    std::string_view rest = dosName;
    if (!rest.empty() && rest.front() == '\\') {
        path = RootDirectory;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path != "/")
            path += '/';
        while (!rest.empty() && rest.front() == '\\')
            rest.remove_prefix(1);
    }
    for (char c : rest)
        path += (c == '\\') ? '/' : c;
    return path;
}

int DosErrorOf(int error, const std::string& path)
{
    switch (error) {
    case ENOENT: {
        // Tell a missing file from a missing directory on the way to it.
        size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return DosFileNotFound;
        std::string dir = slash == 0 ? "/" : path.substr(0, slash);
        struct stat st{};
        if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return DosFileNotFound;
        return DosPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return DosPathNotFound;
    case EMFILE:
    case ENFILE:
        return DosTooManyOpenFiles;
    default:
        return DosAccessDenied;
    }
}

// Opens a mapped DOS name; on failure returns -1 and sets the DOS error. A
// directory is refused as DOS refuses it.
int OpenDos(std::string_view dosName, int flags, mode_t mode, int& dosError)
{
    dosError = 0;
    if (dosName.empty()) {
        dosError = DosFileNotFound;
        return -1;
    }
    std::string path = MapDosName(dosName);
    int fd;
    do
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        dosError = DosErrorOf(errno, path);
        return -1;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        dosError = DosAccessDenied;
        return -1;
    }
    return fd;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Writes all of the bytes, at the offset or (offset -1) at the file's own
// position; false when the write stopped short (a full disk, an I/O error).
bool WriteAllAt(int fd, const void* bytes, size_t size, off_t offset)
{
    const char* data = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t n = offset < 0 ? write(fd, data, size) : pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

[[noreturn]] void FailText(TextFile& f, int number)
{
    CloseFd(f.Fd);
    Host->RunTimeError(number);
    std::abort();
}

[[noreturn]] void FailRecord(RecordFile& f, int number)
{
    CloseFd(f.Fd);
    Host->RunTimeError(number);
    std::abort();
}

// ---- text reading

// Makes at least one unread byte available; false at the end of the file.
bool FillText(TextFile& f)
{
    if (f.BufferPos < f.Buffer.size())
        return true;
    if (f.Fd < 0 || f.Writing)
        return false;
    f.Buffer.resize(TextBufferSize);
    ssize_t n;
    do
        n = read(f.Fd, f.Buffer.data(), TextBufferSize);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        FailText(f, DosReadPastEnd);
    f.Buffer.resize(static_cast<size_t>(n));
    f.BufferPos = 0;
    return n > 0;
}

// The next byte without taking it; false at the end or at Ctrl-Z.
bool PeekText(TextFile& f, uint8_t& ch)
{
    if (f.AtEnd || !FillText(f)) {
        f.AtEnd = true;
        return false;
    }
    ch = static_cast<uint8_t>(f.Buffer[f.BufferPos]);
    if (ch == CtrlZ) {
        f.AtEnd = true;
        return false;
    }
    return true;
}

void ResetText(TextFile& f, int fd, std::string_view name, bool writing)
{
    f.Fd = fd;
    f.Name = std::string(name);
    f.Buffer.clear();
    f.BufferPos = 0;
    f.AtEnd = false;
    f.Writing = writing;
}

// ---- record locking

// An exclusive lock on the whole file. Open-file-description locks, so that
// two opens of the file exclude each other even within one process; a file
// system without locks is written as it was before there were any.
bool LockRecords(int fd, bool lock)
{
    struct flock fl{};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
#ifdef F_OFD_SETLKW
    int r;
    do
        r = fcntl(fd, F_OFD_SETLKW, &fl);
    while (r < 0 && errno == EINTR);
    if (r == 0)
        return true;
    if (errno != EINVAL)
        return false;
    fl = {};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
#endif
    int s;
    do
        s = fcntl(fd, F_SETLKW, &fl);
    while (s < 0 && errno == EINTR);
    return s == 0;
}

int64_t WholeRecords(RecordFile& f)
{
    struct stat st{};
    if (fstat(f.Fd, &st) != 0)
        FailRecord(f, DosReadPastEnd);
    return static_cast<int64_t>(st.st_size) / f.RecordSize;
}

void RequireOpen(RecordFile& f)
{
    if (f.Fd < 0 || f.RecordSize <= 0)
        Host->RunTimeError(DosFileNotOpen);
}

}  // namespace

void SetRootDirectory(std::string directory)
{
    RootDirectory = directory.empty() ? "/" : std::move(directory);
}

std::string MapDosName(std::string_view dosName)
{
    std::string path = TranslateDosName(dosName);
    if (path.empty())
        return path;
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == "." || last == "..")
        return path;
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0)
        return path;
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    DIR* d = opendir(dir.c_str());
    if (!d)
        return path;
    // Of several names that differ only in case, the same one every time.
    std::string found;
    while (dirent* e = readdir(d)) {
        if (SameIgnoringCase(last, e->d_name) && (found.empty() || found > e->d_name))
            found = e->d_name;
    }
    closedir(d);
    if (found.empty())
        return path;
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + found;
}

bool FileCanOpenReadWrite(std::string_view dosName)
{
    if (dosName.empty())
        return false;
    int error;
    int fd = OpenDos(dosName, O_RDWR, 0, error);
    if (fd < 0)
        return false;
    struct stat st{};
    // Root may open anything; a file with no write bit is still read-only.
    bool writable = fstat(fd, &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    close(fd);
    return writable;
}

int64_t FileSizeOf(std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_RDONLY, 0, error);
    if (fd < 0)
        return -1;
    struct stat st{};
    int64_t size = fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    close(fd);
    return size;
}

// ---- text files

int TextOpenRead(TextFile& f, std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_RDONLY, 0, error);
    ResetText(f, fd, dosName, false);
    return error;
}

int TextCreate(TextFile& f, std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_WRONLY | O_CREAT | O_TRUNC, 0666, error);
    ResetText(f, fd, dosName, true);
    return error;
}

int TextOpenAppend(TextFile& f, std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_WRONLY | O_APPEND, 0, error);
    ResetText(f, fd, dosName, true);
    return error;
}

void TextWrite(TextFile& f, std::string_view text)
{
    if (f.Fd < 0 || !f.Writing)
        FailText(f, DosFileNotOpen);
    if (!WriteAllAt(f.Fd, text.data(), text.size(), -1))
        FailText(f, DosWriteIncomplete);
}

void TextWriteLine(TextFile& f, std::string_view text)
{
    // One write per line, so that a line is either in the file or not.
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line += "\r\n";
    TextWrite(f, line);
}

std::string TextReadLine(TextFile& f)
{
    std::string line;
    if (f.Fd < 0 || f.Writing)
        return line;
    uint8_t ch;
    while (PeekText(f, ch)) {
        ++f.BufferPos;
        if (ch == '\r') {
            if (PeekText(f, ch) && ch == '\n')
                ++f.BufferPos;
            break;
        }
        if (ch == '\n')
            break;
        // Short strings: the rest of a longer line is passed over.
        if (line.size() < TextLineCapacity)
            line += static_cast<char>(ch);
    }
    return line;
}

uint8_t TextReadChar(TextFile& f)
{
    uint8_t ch;
    if (f.Fd < 0 || f.Writing || !PeekText(f, ch))
        return CtrlZ;
    ++f.BufferPos;
    return ch;
}

bool TextEof(TextFile& f)
{
    if (f.Fd < 0 || f.Writing)
        return true;
    uint8_t ch;
    return !PeekText(f, ch);
}

void TextClose(TextFile& f)
{
    if (f.Fd >= 0) {
        int r = close(f.Fd);
        f.Fd = -1;
        // A write that was only lost at the close is still a lost write.
        if (r != 0 && errno != EINTR && f.Writing)
            Host->RunTimeError(DosWriteIncomplete);
    }
    f.Buffer.clear();
    f.BufferPos = 0;
    f.AtEnd = false;
    f.Writing = false;
}

// ---- record files

int RecordOpen(RecordFile& f, std::string_view dosName, int recordSize)
{
    int error;
    int fd = OpenDos(dosName, O_RDWR, 0, error);
    f.Fd = fd;
    f.Name = std::string(dosName);
    f.RecordSize = recordSize;
    f.Position = 0;
    return error;
}

void RecordCreate(RecordFile& f, std::string_view dosName, int recordSize, const uint8_t* first)
{
    int error;
    int fd = OpenDos(dosName, O_RDWR | O_CREAT, 0600, error);
    f.Fd = fd;
    f.Name = std::string(dosName);
    f.RecordSize = recordSize;
    f.Position = 0;
    if (fd < 0)
        Host->RunTimeError(error);
    bool locked = LockRecords(f.Fd, true);
    bool ok = true;
    if (WholeRecords(f) == 0)
        ok = ftruncate(f.Fd, 0) == 0 &&
             WriteAllAt(f.Fd, first, static_cast<size_t>(recordSize), 0);
    if (locked)
        LockRecords(f.Fd, false);
    if (!ok)
        FailRecord(f, DosWriteIncomplete);
    f.Position = 1;
}

void RecordSeek(RecordFile& f, int64_t record)
{
    RequireOpen(f);
    if (record < 0)
        FailRecord(f, DosReadPastEnd);
    f.Position = record;
}

void RecordRead(RecordFile& f, uint8_t* data)
{
    RequireOpen(f);
    size_t size = static_cast<size_t>(f.RecordSize);
    off_t offset = static_cast<off_t>(f.Position) * f.RecordSize;
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(f.Fd, data + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            FailRecord(f, DosReadPastEnd);
        got += static_cast<size_t>(n);
    }
    ++f.Position;
}

int64_t RecordReadBlock(RecordFile& f, uint8_t* data, int64_t count)
{
    RequireOpen(f);
    if (count <= 0)
        return 0;
    size_t size = static_cast<size_t>(count) * static_cast<size_t>(f.RecordSize);
    off_t offset = static_cast<off_t>(f.Position) * f.RecordSize;
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(f.Fd, data + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            FailRecord(f, DosReadPastEnd);
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    int64_t records = static_cast<int64_t>(got / static_cast<size_t>(f.RecordSize));
    f.Position += records;
    return records;
}

void RecordWrite(RecordFile& f, const uint8_t* data)
{
    RequireOpen(f);
    off_t offset = static_cast<off_t>(f.Position) * f.RecordSize;
    bool locked = LockRecords(f.Fd, true);
    bool ok = WriteAllAt(f.Fd, data, static_cast<size_t>(f.RecordSize), offset);
    if (locked)
        LockRecords(f.Fd, false);
    if (!ok)
        FailRecord(f, DosWriteIncomplete);
    ++f.Position;
}

void RecordAppend(RecordFile& f, const uint8_t* data)
{
    RequireOpen(f);
    bool locked = LockRecords(f.Fd, true);
    int64_t count = WholeRecords(f);
    off_t offset = static_cast<off_t>(count) * f.RecordSize;
    bool ok = WriteAllAt(f.Fd, data, static_cast<size_t>(f.RecordSize), offset);
    if (locked)
        LockRecords(f.Fd, false);
    if (!ok)
        FailRecord(f, DosWriteIncomplete);
    f.Position = count + 1;
}

int64_t RecordCount(RecordFile& f)
{
    RequireOpen(f);
    return WholeRecords(f);
}

bool RecordEof(RecordFile& f) { return f.Position >= RecordCount(f); }

void RecordClose(RecordFile& f)
{
    CloseFd(f.Fd);
    f.Position = 0;
}
