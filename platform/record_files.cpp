/*
 * Reads and writes fixed-size records at Position times RecordSize, passing the offset with each
 * transfer. RecordOpen reports its error to the caller; the other operations end the program with
 * a run-time error when they fail. Writers try to lock the whole file around the change, while
 * readers take no lock. Reading, writing and appending leave Position just behind the last record
 * handled.
 */
#include "platform/record_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interfaces.h"
#include "platform/text_files.h"

namespace {

// Loops because pread may return fewer bytes than asked; reaching the end of the file before size
// bytes counts as failure.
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
    // Only bytes already in the file need saving: 20 bytes at offset 90 of a 100-byte file save
    // 10, and ftruncate removes whatever was added past 100.
    if (offset < before) {
        over.resize(std::min<size_t>(size, static_cast<size_t>(before - offset)));
        if (!ReadAllAt(fd, over.data(), over.size(), offset))
            return false;
    }
    if (WriteAllAt(fd, bytes, size, offset))
        return true;
    // Putting things back may change errno, so the failed write's value is kept for the caller.
    int saved = errno;
    if (!over.empty())
        WriteAllAt(fd, over.data(), over.size(), offset);
    if (ftruncate(fd, before) != 0) {
        // Reported as the failed write all the same.
    }
    errno = saved;
    return false;
}

[[noreturn]] void FailRecord(RecordFile& f, int number)
{
    CloseFd(f.Fd);
    EndWithRunTimeError(number);
}

// A partial record at the end is not counted: 250 bytes of 100-byte records give 2.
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

int RecordOpen(RecordFile& f, std::string_view dosName, int recordSize)
{
    int error;
    int fd = OpenDos(dosName, O_RDWR, 0, error);
    f.Fd = fd;
    f.RecordSize = recordSize;
    f.Position = 0;
    struct stat st{};
    // True when group or others have read permission: mode 0640 gives true, 0600 false.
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

// A position past the end is accepted here; a read there then fails.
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

// Reaching the end early is no error. If 3 records of 100 bytes are asked for and 250 bytes
// remain, it returns 2 and moves Position by 2; the odd 50 bytes are in data but not counted.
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
    // Counting under the lock keeps two locking writers from choosing the same place. With 250
    // bytes of 100-byte records the new one goes to offset 200, over the stray bytes, and Position
    // becomes 3.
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

// The length is looked up afresh each time, so the answer can change when the file grows.
bool RecordEof(RecordFile& f) { return f.Position >= RecordCount(f); }

void RecordClose(RecordFile& f)
{
    CloseFd(f.Fd);
    f.Position = 0;
}
