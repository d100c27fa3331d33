// DRAV.DAT: fixed 152-byte records of three length-prefixed fields.
#include "common/records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/interfaces.h"
#include "platform/record_scan.h"

const char* const BannerLine = "Dravgate caller verification records * DRAV.DAT";

namespace {

constexpr size_t BannerOffset = 0;
constexpr size_t AccountOffset = 80;
constexpr size_t MaidenOffset = 116;

void PutField(uint8_t* bytes, size_t offset, size_t capacity, const std::string& text)
{
    size_t length = std::min(text.size(), capacity);
    bytes[offset] = static_cast<uint8_t>(length);
    std::memcpy(bytes + offset + 1, text.data(), length);
}

std::string_view FieldView(const uint8_t* bytes, size_t offset, size_t capacity)
{
    size_t length = std::min<size_t>(bytes[offset], capacity);
    return {reinterpret_cast<const char*>(bytes + offset + 1), length};
}

std::string GetField(const uint8_t* bytes, size_t offset, size_t capacity)
{
    return std::string(FieldView(bytes, offset, capacity));
}

}  // namespace

std::array<uint8_t, UserRecordSize> EncodeUserRecord(const UserRecord& record)
{
    std::array<uint8_t, UserRecordSize> bytes{};
    PutField(bytes.data(), BannerOffset, BannerCapacity, record.Banner);
    PutField(bytes.data(), AccountOffset, NameCapacity, record.AccountName);
    PutField(bytes.data(), MaidenOffset, NameCapacity, record.MaidenName);
    return bytes;
}

UserRecord DecodeUserRecord(const uint8_t* bytes)
{
    UserRecord record;
    record.Banner = GetField(bytes, BannerOffset, BannerCapacity);
    record.AccountName = GetField(bytes, AccountOffset, NameCapacity);
    record.MaidenName = GetField(bytes, MaidenOffset, NameCapacity);
    return record;
}

UserRecord HeaderRecord() { return UserRecord{BannerLine, "", ""}; }

void CreateRecordsFile(RecordFile& file, const std::string& name, const UserRecord& header)
{
    auto bytes = EncodeUserRecord(header);
    RecordCreate(file, name, UserRecordSize, bytes.data());
    RecordClose(file);
    OpenRecordsFile(file, name);
}

void OpenRecordsFile(RecordFile& file, const std::string& name)
{
    int error = RecordOpen(file, name, UserRecordSize);
    if (error != 0)
        Host->RunTimeError(error);
}

void OpenRecordsFile(RecordFile& file, const std::string& name, ActivityLog& log)
{
    OpenRecordsFile(file, name);
    if (file.OthersMayRead)
        LogEntry(log, ": Warning!  " + name + " Can Be Read by Other Users..  chmod 600 " + name);
}

UserRecord ReadNextRecord(RecordFile& file)
{
    std::array<uint8_t, UserRecordSize> bytes{};
    RecordRead(file, bytes.data());
    return DecodeUserRecord(bytes.data());
}

void SeekRecord(RecordFile& file, int64_t record) { RecordSeek(file, record); }

void WriteRecordHere(RecordFile& file, const UserRecord& record)
{
    auto bytes = EncodeUserRecord(record);
    RecordWrite(file, bytes.data());
}

void AppendRecord(RecordFile& file, const UserRecord& record)
{
    auto bytes = EncodeUserRecord(record);
    RecordAppend(file, bytes.data());
}

int64_t CountRecords(RecordFile& file) { return RecordCount(file); }

int64_t FindNextRecord(RecordFile& file, const NamePattern& pattern, UserRecord& buffer)
{
    // The names are compared where they lie, so that the scan costs little
    // more than reading the file. The record found, or else the last one
    // looked at, is copied out as it is seen and decoded once the pass is
    // over: the pass may be left at any byte of a run.
    std::array<uint8_t, UserRecordSize> kept{};
    bool keptAny = false;
    int64_t found = RecordScan(file, [&](int64_t, const uint8_t* run, int64_t count) {
        // The 15 bytes after a name's field, which the search may read, are
        // the maiden name's, still inside the record.
        static_assert(AccountOffset + 1 + NameCapacity + 15 <= UserRecordSize);
        size_t at = FindMatchingName(pattern, run + AccountOffset, UserRecordSize,
                                     static_cast<size_t>(count), NameCapacity);
        int64_t index = at < static_cast<size_t>(count) ? static_cast<int64_t>(at) : count - 1;
        std::memcpy(kept.data(), run + index * UserRecordSize, UserRecordSize);
        keptAny = true;
        return static_cast<int64_t>(at);
    });
    if (keptAny)
        buffer = DecodeUserRecord(kept.data());
    return found;
}

bool RecordsAtEnd(RecordFile& file) { return RecordEof(file); }

void CloseRecordsFile(RecordFile& file) { RecordClose(file); }
