#include "platform/text_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interfaces.h"
#include "platform/text.h"

namespace {

constexpr size_t TextBufferSize = 5000;
constexpr size_t TextLineCapacity = ShortCapacity;
constexpr uint8_t CtrlZ = 26;

[[noreturn]] void FailText(TextFile& f, int number)
{
    CloseFd(f.Fd);
    EndWithRunTimeError(number);
}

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

}  // namespace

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


bool WriteAllAt(int fd, const void* bytes, size_t size, off_t offset, size_t* written)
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
