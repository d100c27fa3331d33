// DRAV.DAT: fixed 152-byte records of three length-prefixed fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/actlog.h"
#include "common/namematch.h"
#include "platform/record_files.h"

constexpr int UserRecordSize = 152;
constexpr size_t BannerCapacity = 79;
constexpr size_t NameCapacity = 35;

struct UserRecord {
    std::string Banner;       // capacity 79
    std::string AccountName;  // capacity 35
    std::string MaidenName;   // capacity 35
};

// The header record's banner line.
extern const char* const BannerLine;

// Exact on-disk form. Bytes after a field's length are zero when encoded and
// ignored when decoded; a length byte beyond the capacity reads as the
// capacity.
std::array<uint8_t, UserRecordSize> EncodeUserRecord(const UserRecord& record);
UserRecord DecodeUserRecord(const uint8_t* bytes);

// The header values: banner line, two empty names.
UserRecord HeaderRecord();

// Makes the file empty with the record as record 0, then reopens it for
// reading and writing.
void CreateRecordsFile(RecordFile& file, const std::string& name, const UserRecord& header);
// Opens an existing file for reading and writing at record 0; a failure is
// a run-time error.
void OpenRecordsFile(RecordFile& file, const std::string& name);
// The same, and a file that group or others may read (every caller's answer
// is in it) is left as the SysOp set it, with a warning line in the log.
void OpenRecordsFile(RecordFile& file, const std::string& name, ActivityLog& log);
UserRecord ReadNextRecord(RecordFile& file);
void SeekRecord(RecordFile& file, int64_t record);
// Writes at the current position (in place).
void WriteRecordHere(RecordFile& file, const UserRecord& record);
// Positions at the number of records and writes there, under one lock.
void AppendRecord(RecordFile& file, const UserRecord& record);
int64_t CountRecords(RecordFile& file);
// The scan of the door's look-up and of the editor's search: reads on from
// the position, in file order, until a record's user name satisfies the
// pattern. Returns that record's number, with the record in buffer and the
// position just after it; or -1 once the file ends, with buffer holding the
// last record read (left as it was when nothing was left to read).
int64_t FindNextRecord(RecordFile& file, const NamePattern& pattern, UserRecord& buffer);
bool RecordsAtEnd(RecordFile& file);
void CloseRecordsFile(RecordFile& file);
