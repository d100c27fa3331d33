// DOS file services on POSIX files.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interfaces.h"
#include "platform/text.h"

namespace {

constexpr size_t TextBufferSize = 5000;
constexpr size_t TextLineCapacity = ShortCapacity;
constexpr uint8_t CtrlZ = 26;
// An operation on a file that is not open in the direction it needs.
constexpr int DosFileNotOpen = 103;

std::string RootDirectory = "/";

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

// A link as the last part of a name is followed only when its owner is this
// program's user or root: in a directory that another user can write, a
// planted link would otherwise turn our writes onto a file of their choosing.
bool TrustedLink(const struct stat& link)
{
    return link.st_uid == geteuid() || link.st_uid == 0;
}

// Opens an existing file by path without blocking (a FIFO must not hold the
// program) and without following an untrusted link. -1 with errno on failure.
int OpenExisting(std::string path, int flags)
{
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    for (int hops = 0; hops < 40; ++hops) {
        int fd = open(path.c_str(), flags);
        if (fd >= 0 || errno != ELOOP)
            return fd;
        // ELOOP: the name is a link, or the directories on the way loop.
        int link = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (link < 0)
            return -1;
        struct stat st{};
        char target[PATH_MAX];
        ssize_t n = -1;
        if (fstat(link, &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                errno = ELOOP;
            else if (!TrustedLink(st))
                errno = EACCES;
            else
                n = readlinkat(link, "", target, sizeof target);
        }
        int saved = errno;
        close(link);
        errno = saved;
        if (n < 0)
            return -1;
        if (static_cast<size_t>(n) >= sizeof target) {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::string next(target, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (!next.empty() && next.front() != '/' && slash != std::string::npos)
            next = path.substr(0, slash + 1) + next;
        path = std::move(next);
    }
    errno = ELOOP;
    return -1;
}

// Out of descriptors or memory: the file may well be there, so an open that
// fails for this is never taken for a missing file.
bool ShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// The open file itself, whatever name led to it: only a regular file of this
// program's user or of root, with no other name. In a directory that another
// user can write, their file would take our writes (or hand our reader their
// text), and a second name may be a hard link to a file of ours elsewhere.
bool TrustedFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_uid == geteuid() || st.st_uid == 0) && st.st_nlink <= 1;
}

// Opens a mapped DOS name; on failure returns -1 and sets the DOS error. With
// create, a missing file is made under its own name and never through a link
// (O_EXCL), and is left readable and writable by us whatever the umask takes
// away, so that the next run can open it again, and writable by nobody else
// whatever the umask lets through. Anything but a regular file is refused: a
// directory, which holds no text or records, and a FIFO or a device, because
// the programs cannot use one; so is a file that is not trusted. A system
// short of descriptors or memory ends the program here with the run-time
// error.
int OpenDos(std::string_view dosName, int flags, mode_t mode, int& dosError, bool create = false)
{
    dosError = 0;
    if (dosName.empty()) {
        dosError = DosFileNotFound;
        return -1;
    }
    std::string path = MapDosName(dosName);
    int fd = -1;
    bool created = false;
    // A few rounds, for a file that another node makes or removes meanwhile.
    for (int round = 0; round < 8 && fd < 0; ++round) {
        do
            fd = OpenExisting(path, flags);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0 || !create || errno != ENOENT)
            break;
        do
            fd = open(path.c_str(),
                      flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                      mode);
        while (fd < 0 && errno == EINTR);
        created = fd >= 0;
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        dosError = DosErrorOf(error, path);
        if (ShortOfResources(error))
            Host->RunTimeError(dosError);
        return -1;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !TrustedFile(st)) {
        close(fd);
        dosError = DosAccessDenied;
        return -1;
    }
    // Another local user could forge or cut a log that they may write.
    const mode_t wanted = ((st.st_mode & 07777) | S_IRUSR | S_IWUSR) & ~mode_t{S_IWGRP | S_IWOTH};
    if (created && wanted != (st.st_mode & 07777) && fchmod(fd, wanted) != 0) {
        // The writes through this open still work; the next open reports it.
    }
    int status = fcntl(fd, F_GETFL);
    if (status >= 0)
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Writes all of the bytes, at the offset or (offset -1) at the file's own
// position; false when the write stopped short (a full disk, the file-size
// limit, an I/O error). written counts what did reach the file.
bool WriteAllAt(int fd, const void* bytes, size_t size, off_t offset, size_t* written = nullptr)
{
    const char* data = static_cast<const char*>(bytes);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        ssize_t n = offset < 0 ? write(fd, data + done, size - done)
                               : pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (written)
        *written = done;
    return ok;
}

bool ReadAllAt(int fd, char* data, size_t size, off_t offset)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(fd, data + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Writes one record's bytes at the offset, under the caller's lock. When the
// write does not complete, the bytes it went over and the file's length are
// put back, so a failed write never leaves part of a record behind.
bool WriteRecordBytes(int fd, const void* bytes, size_t size, off_t offset)
{
    struct stat st{};
    if (fstat(fd, &st) != 0)
        return false;
    const off_t before = st.st_size;
    std::string over;
    if (offset < before) {
        over.resize(std::min<size_t>(size, static_cast<size_t>(before - offset)));
        if (!ReadAllAt(fd, over.data(), over.size(), offset))
            return false;
    }
    if (WriteAllAt(fd, bytes, size, offset))
        return true;
    int saved = errno;
    if (!over.empty())
        WriteAllAt(fd, over.data(), over.size(), offset);
    if (ftruncate(fd, before) != 0) {
        // Reported as the failed write all the same.
    }
    errno = saved;
    return false;
}

// ---- locking

// An exclusive lock on the whole file, taken by every writer of a records
// file or a log. Open-file-description locks, so that two opens of the file
// exclude each other even within one process; a file system without locks is
// still written, without one, so that the door runs there all the same.
bool LockWhole(int fd, bool lock)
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

void ResetText(TextFile& f, int fd, bool writing)
{
    f.Fd = fd;
    f.Buffer.clear();
    f.BufferPos = 0;
    f.AtEnd = false;
    f.Writing = writing;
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

int FileOpenError(std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_RDWR, 0, error);
    if (fd < 0)
        return error;
    struct stat st{};
    // Root may open anything; a file with no write bit is still read-only.
    bool writable = fstat(fd, &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    close(fd);
    return writable ? 0 : DosAccessDenied;
}

bool FileCanOpenReadWrite(std::string_view dosName) { return FileOpenError(dosName) == 0; }

bool FileExists(const std::string& name) { return !name.empty() && FileCanOpenReadWrite(name); }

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
    ResetText(f, fd, false);
    return error;
}

int TextOpenAppendOrCreate(TextFile& f, std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_WRONLY | O_APPEND, 0644, error, true);
    ResetText(f, fd, true);
    return error;
}

int TextOpenAppend(TextFile& f, std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_WRONLY | O_APPEND, 0, error);
    ResetText(f, fd, true);
    return error;
}

namespace {

// Appends the text (when onlyIntoEmpty, only to a file that is empty) under
// the lock that every writer of the file takes: the write lands at the end
// that fstat saw, and a part of it that did get in can be taken back without
// cutting off a line of another writer's. False when nothing was to be
// written; a write that stops short is run-time error 101.
bool AppendText(TextFile& f, std::string_view text, bool onlyIntoEmpty)
{
    if (f.Fd < 0 || !f.Writing)
        FailText(f, DosFileNotOpen);
    bool locked = LockWhole(f.Fd, true);
    struct stat before{};
    bool sized = fstat(f.Fd, &before) == 0;
    if (onlyIntoEmpty && (!sized || before.st_size != 0)) {
        if (locked)
            LockWhole(f.Fd, false);
        return false;
    }
    size_t written = 0;
    bool ok = WriteAllAt(f.Fd, text.data(), text.size(), -1, &written);
    if (!ok) {
        // Checked all the same: a writer that takes no lock (on a file system
        // without locks) may have added to the file since.
        struct stat now{};
        if (sized && written > 0 && fstat(f.Fd, &now) == 0 &&
            now.st_size == before.st_size + static_cast<off_t>(written) &&
            ftruncate(f.Fd, before.st_size) != 0) {
            // Reported as the failed write below all the same.
        }
    }
    if (locked)
        LockWhole(f.Fd, false);
    if (!ok)
        FailText(f, DosWriteIncomplete);
    return true;
}

}  // namespace

void TextWrite(TextFile& f, std::string_view text) { AppendText(f, text, false); }

bool TextWriteIfEmpty(TextFile& f, std::string_view text) { return AppendText(f, text, true); }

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
    f.RecordSize = recordSize;
    f.Position = 0;
    struct stat st{};
    f.OthersMayRead = fd >= 0 && fstat(fd, &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
    return error;
}

void RecordCreate(RecordFile& f, std::string_view dosName, int recordSize, const uint8_t* first)
{
    int error;
    int fd = OpenDos(dosName, O_RDWR, 0600, error, true);
    f.Fd = fd;
    f.RecordSize = recordSize;
    f.Position = 0;
    if (fd < 0)
        Host->RunTimeError(error);
    bool locked = LockWhole(f.Fd, true);
    bool ok = true;
    // Stray bytes short of a record are written over: the first record covers them.
    if (WholeRecords(f) == 0)
        ok = WriteRecordBytes(f.Fd, first, static_cast<size_t>(recordSize), 0);
    if (locked)
        LockWhole(f.Fd, false);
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
    off_t offset = static_cast<off_t>(f.Position) * f.RecordSize;
    if (!ReadAllAt(f.Fd, reinterpret_cast<char*>(data), static_cast<size_t>(f.RecordSize), offset))
        FailRecord(f, DosReadPastEnd);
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
    bool locked = LockWhole(f.Fd, true);
    bool ok = WriteRecordBytes(f.Fd, data, static_cast<size_t>(f.RecordSize), offset);
    if (locked)
        LockWhole(f.Fd, false);
    if (!ok)
        FailRecord(f, DosWriteIncomplete);
    ++f.Position;
}

void RecordAppend(RecordFile& f, const uint8_t* data)
{
    RequireOpen(f);
    bool locked = LockWhole(f.Fd, true);
    int64_t count = WholeRecords(f);
    off_t offset = static_cast<off_t>(count) * f.RecordSize;
    bool ok = WriteRecordBytes(f.Fd, data, static_cast<size_t>(f.RecordSize), offset);
    if (locked)
        LockWhole(f.Fd, false);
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

// ---- files the programs only read

int ReadableFileStatus(std::string_view dosName)
{
    if (dosName.empty())
        return DosFileNotFound;
    errno = 0;
    int error;
    int fd = OpenDos(dosName, O_RDONLY, 0, error);
    const int openError = errno;
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    // An open takes its descriptor before it looks the name up, so a full
    // table says so even for a name that is not there.
    if (error == DosTooManyOpenFiles || openError == EMFILE || openError == ENFILE)
        return DosTooManyOpenFiles;
    if (openError == ENOMEM)
        return DosAccessDenied;

    const std::string path = MapDosName(dosName);
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == EACCES)
            return DosAccessDenied;
        return error == DosPathNotFound ? DosPathNotFound : DosFileNotFound;
    }
    // Anything but a regular file at the end of the name is not a file for
    // us, so not there: a directory is searched instead.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return DosFileNotFound;
    // A file that is there and refused (a link of another user's, another
    // user's file, a second name of one) is denied, never taken for a
    // missing one: that would end the run as if nothing were wrong.
    return DosAccessDenied;
}
