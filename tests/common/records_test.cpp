// DRAV.DAT: the 152-byte layout and the file operations on it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/records.h"
#include "platform/record_scan.h"
#include "tests/fakes/fakes.h"

namespace {

// Builds the expected file bytes with Record and compares them with what the record calls leave on
// disk, so a change in layout or position handling shows up as differing bytes. Every test works
// in the fixture's scratch directory, with the fakes put in before its body runs. The file tests
// share one pattern: open or create, move the position by seeking, reading or appending, then
// close before the bytes are compared. ScanFile supplies the larger file that the pattern search
// and the block read both run over.
struct RecordsTest : ::testing::Test {
    ScratchDirectory Dir;
    void SetUp() override { InstallFakes(); }
};


// Returns the encoded record as a string, so that whole files can be put together by
// concatenation. The length is passed explicitly because the records hold zero bytes, at which a
// plain C string would end.
std::string Record(const std::string& banner, const std::string& account, const std::string& maiden)
{
    auto bytes = EncodeUserRecord({banner, account, maiden});
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST_F(RecordsTest, FieldsSitAtTheirOffsetsWithZerosAfterThem)
{
    // Starting from 152 zeros makes the comparison cover the unused bytes as well. Each field is a
    // length byte followed by its text: the banner at 0, the account at 80 and the maiden name at
    // 116.
    std::string expected(UserRecordSize, '\0');
    // The literal is split because A and B are hex digits and would otherwise be taken into the
    // escape.
    expected.replace(0, 3, "\x02" "AB");
    expected.replace(80, 5, "\x04" "John");
    expected.replace(116, 6, "\x05" "SMITH");
    EXPECT_EQ(Record("AB", "John", "SMITH"), expected);

    // Texts longer than a field are cut at its capacity.
    std::string full = Record(std::string(100, 'b'), std::string(40, 'n'), std::string(36, 'm'));
    // With all three fields full no padding is left: 1 + 79, 1 + 35 and 1 + 35 bytes make exactly
    // 152. The length bytes are 0x4F for 79 and 0x23 for 35, so they hold the cut length and not
    // the 100, 40 and 36 characters passed in.
    EXPECT_EQ(full, "\x4F" + std::string(79, 'b') + "\x23" + std::string(35, 'n') + "\x23" +
                        std::string(35, 'm'));
}

TEST_F(RecordsTest, OversizedLengthBytesReadAsTheCapacity)
{
    // The rows take each length byte at its capacity, one above it, at the largest byte value and
    // at small lengths. A length of 80 in the banner must read as 79, since one more character
    // would run into the account's length byte at offset 80.
    struct Case {
        uint8_t banner, account, maiden;
        size_t bannerLen, accountLen, maidenLen;
    } cases[] = {
        {79, 35, 35, 79, 35, 35},
        {80, 36, 36, 79, 35, 35},
        {255, 255, 255, 79, 35, 35},
        {0, 3, 1, 0, 3, 1},
    };
    for (const auto& c : cases) {
        // On the heap and exactly 152 bytes, so that a read past it is caught.
        auto bytes = std::make_unique<uint8_t[]>(UserRecordSize);
        // With every text byte an 'x', a decoded field shows only how many bytes were taken, and a
        // neighbour's length byte read by mistake would stand out.
        std::memset(bytes.get(), 'x', UserRecordSize);
        bytes[0] = c.banner;
        bytes[80] = c.account;
        bytes[116] = c.maiden;
        UserRecord r = DecodeUserRecord(bytes.get());
        EXPECT_EQ(r.Banner, std::string(c.bannerLen, 'x'));
        EXPECT_EQ(r.AccountName, std::string(c.accountLen, 'x'));
        EXPECT_EQ(r.MaidenName, std::string(c.maidenLen, 'x'));
    }
}

TEST_F(RecordsTest, TheBannerLineFitsItsField)
{
    // A longer line would be cut by the encoding, and the banner read back from a file would no
    // longer equal BannerLine.
    EXPECT_LE(std::strlen(BannerLine), BannerCapacity);
    EXPECT_GT(std::strlen(BannerLine), 0u);
    UserRecord header = HeaderRecord();
    EXPECT_EQ(header.Banner, BannerLine);
    EXPECT_EQ(header.AccountName, "");
    EXPECT_EQ(header.MaidenName, "");
}

TEST_F(RecordsTest, CreateAppendScanAndRewrite)
{
    RecordFile f;
    CreateRecordsFile(f, "DRAV.DAT", HeaderRecord());
    // Creating the file writes the header and leaves the position in front of it, so the read
    // below gets the header without a seek.
    EXPECT_EQ(f.Position, 0);
    EXPECT_EQ(CountRecords(f), 1);
    UserRecord header = ReadNextRecord(f);
    EXPECT_EQ(header.Banner, BannerLine);
    EXPECT_TRUE(RecordsAtEnd(f));

    AppendRecord(f, {header.Banner, "Mary Ann Hollis", "SMITH"});
    AppendRecord(f, {header.Banner, "Bo Jones", "BROWN"});
    EXPECT_EQ(CountRecords(f), 3);
    CloseRecordsFile(f);

    // Opening the file again makes the reads below depend on what reached the disk.
    OpenRecordsFile(f, "DRAV.DAT");
    SeekRecord(f, 1);
    UserRecord mary = ReadNextRecord(f);
    EXPECT_EQ(mary.AccountName, "Mary Ann Hollis");
    mary.MaidenName = "JONES";
    // Reading record 1 moved the position to 2. Without this second seek the write would replace
    // the record of Bo Jones.
    SeekRecord(f, 1);
    WriteRecordHere(f, mary);
    CloseRecordsFile(f);

    // Comparing the whole file also shows that the rewrite left both neighbours and the file size
    // alone.
    EXPECT_EQ(Dir.Read("DRAV.DAT"), Record(BannerLine, "", "") +
                                        Record(BannerLine, "Mary Ann Hollis", "JONES") +
                                        Record(BannerLine, "Bo Jones", "BROWN"));
}

TEST_F(RecordsTest, ATrailingPartialRecordIsNotReadAndIsOverwrittenByAnAppend)
{
    // Two records and 40 stray bytes make 344 bytes; only the first 304 count as records.
    Dir.Write("DRAV.DAT", Record(BannerLine, "", "") + Record(BannerLine, "Al", "X") +
                              std::string(40, '\x7F'));
    RecordFile f;
    OpenRecordsFile(f, "DRAV.DAT");
    EXPECT_EQ(CountRecords(f), 2);
    int read = 0;
    // The bound of 5 ends the loop even if the end is never reported, so a failure shows as a
    // wrong count instead of a hang.
    while (!RecordsAtEnd(f) && read < 5) {
        ReadNextRecord(f);
        ++read;
    }
    EXPECT_EQ(read, 2);
    AppendRecord(f, {BannerLine, "New", "Y"});
    CloseRecordsFile(f);
    // The append starts at byte 304 and its 152 bytes cover all 40 stray ones, which gives a file
    // of exactly three records.
    EXPECT_EQ(Dir.Read("DRAV.DAT"), Record(BannerLine, "", "") + Record(BannerLine, "Al", "X") +
                                        Record(BannerLine, "New", "Y"));
}

TEST_F(RecordsTest, FileFailuresAreRunTimeErrors)
{
    EXPECT_EQ(RunTimeErrorOf([] {
                  RecordFile f;
                  OpenRecordsFile(f, "DRAV.DAT");
              }),
              DosFileNotFound);
    // A file of no bytes counts as present; its first read fails.
    Dir.Write("DRAV.DAT", "");
    // Opening must succeed here: the code expected is that of the read, which differs from the one
    // a missing file gives.
    EXPECT_EQ(RunTimeErrorOf([] {
                  RecordFile f;
                  OpenRecordsFile(f, "DRAV.DAT");
                  ReadNextRecord(f);
              }),
              DosReadPastEnd);
}


// Numbered records: record i has the maiden name i. 1025 records, so that
// the last read of whole records holds a single one, then a record cut short
// whose bytes land where that one was read; or as many more as make a file
// that is looked at where it lies, not read.
std::string ScanFile(int records = 1025)
{
    std::string bytes = Record(BannerLine, "", "0");
    for (int i = 1; i < records; ++i) {
        const char* name = i == 5 || i >= records - 2 ? "Ann SMITH" : "Bo Jones";
        bytes += Record(i == records - 1 ? "Last banner" : BannerLine, name, std::to_string(i));
    }
    return bytes + std::string(100, 'x');
}

TEST_F(RecordsTest, TheScanFindsEachMatchInFileOrderAndEndsAtTheLastRecord)
{
    for (int records : {1025, 1025 + static_cast<int>(RecordScanReadBytes / UserRecordSize)}) {
        const std::string last = std::to_string(records - 1);
        struct Case {
            const char* Name;
            NamePattern Pattern;
            int64_t From;
            std::vector<int64_t> Found;  // the numbers returned in turn, up to -1
            std::string LastMaiden;      // the buffer after the -1
        } cases[] = {
            {"text", CompileNameText("ann smith"), 0, {5, records - 2, records - 1, -1}, last},
            {"expression", CompileNamePattern("smith&(ann|zed)"), 6, {records - 2, records - 1, -1},
             last},
            // No match: the buffer holds the file's last whole record.
            {"none", CompileNameText("nobody"), 0, {-1}, last},
            {"from the end", CompileNameText("nobody"), records, {-1}, "before"},
            {"header only matches no text", CompileNameText(""), 0, {-1}, last},
        };
        Dir.Write("DRAV.DAT", ScanFile(records));
        for (auto& c : cases) {
            RecordFile f;
            OpenRecordsFile(f, "DRAV.DAT");
            SeekRecord(f, c.From);
            UserRecord buffer{"", "", "before"};
            std::vector<int64_t> found;
            do {
                found.push_back(FindNextRecord(f, c.Pattern, buffer));
                if (found.back() >= 0) {
                    EXPECT_EQ(buffer.MaidenName, std::to_string(found.back())) << c.Name;
                    EXPECT_EQ(f.Position, found.back() + 1) << c.Name;
                }
            } while (found.back() >= 0 && found.size() < 10);
            EXPECT_EQ(found, c.Found) << c.Name << " in " << records;
            EXPECT_EQ(buffer.MaidenName, c.LastMaiden) << c.Name << " in " << records;
            if (c.LastMaiden == last) {
                EXPECT_EQ(buffer.Banner, "Last banner") << c.Name;
            }
            CloseRecordsFile(f);
        }
    }
}

TEST_F(RecordsTest, ABlockReadTakesWholeRecordsOnly)
{
    Dir.Write("DRAV.DAT", ScanFile());
    RecordFile f;
    OpenRecordsFile(f, "DRAV.DAT");
    // From record 1000 there are 25 whole records left, 1000 to 1024, so a request for 64 comes
    // back short.
    SeekRecord(f, 1000);
    std::vector<uint8_t> block(64 * UserRecordSize);
    EXPECT_EQ(RecordReadBlock(f, block.data(), 64), 25);
    EXPECT_EQ(f.Position, 1025);
    // The block's first record is number 1000, so index 24 is record 1024.
    EXPECT_EQ(DecodeUserRecord(block.data() + 24 * UserRecordSize).MaidenName, "1024");
    // Only the 100 leftover bytes remain. They make no record, so the read returns 0 and the
    // position stays where it was.
    EXPECT_EQ(RecordReadBlock(f, block.data(), 64), 0);
    EXPECT_EQ(f.Position, 1025);
    CloseRecordsFile(f);
}

}  // namespace
