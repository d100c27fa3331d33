// DRAV.DAT: fixed 152-byte records of three length-prefixed fields.
#include "common/records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/interfaces.h"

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
    // Large reads, and the names compared where they lie in the block, so
    // that the scan costs little more than reading the file. The block is
    // whole pages, page-aligned, which the kernel copies into fastest (1024
    // records are 38 pages), and one for the program's life: neither program
    // scans two files at once.
    struct alignas(4096) Page {
        uint8_t Bytes[4096];
    };
    constexpr int64_t BlockRecords = 1024;
    static_assert(BlockRecords * UserRecordSize % sizeof(Page) == 0);
    static const std::unique_ptr<Page[]> pages(
        new Page[BlockRecords * UserRecordSize / sizeof(Page)]);
    uint8_t* const block = pages[0].Bytes;
    std::array<uint8_t, UserRecordSize> last{};
    bool readAny = false;
    for (;;) {
        int64_t first = file.Position;
        int64_t count = RecordReadBlock(file, block, BlockRecords);
        if (count == 0)
            break;
        // The 15 bytes after a name's field, which the search may read, are
        // the maiden name's, still inside the record.
        static_assert(AccountOffset + 1 + NameCapacity + 15 <= UserRecordSize);
        size_t found = FindMatchingName(pattern, block + AccountOffset, UserRecordSize,
                                        static_cast<size_t>(count), NameCapacity);
        if (found < static_cast<size_t>(count)) {
            int64_t at = static_cast<int64_t>(found);
            buffer = DecodeUserRecord(block + at * UserRecordSize);
            RecordSeek(file, first + at + 1);
            return first + at;
        }
        // Kept aside: the read that finds the end may leave a cut-short
        // record's bytes in the block.
        std::memcpy(last.data(), block + (count - 1) * UserRecordSize, UserRecordSize);
        readAny = true;
    }
    if (readAny)
        buffer = DecodeUserRecord(last.data());
    return -1;
}

bool RecordsAtEnd(RecordFile& file) { return RecordEof(file); }

void CloseRecordsFile(RecordFile& file) { RecordClose(file); }
