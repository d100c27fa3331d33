// DRAV.DAT: the 152-byte layout and the file operations on it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/records.h"
#include "tests/fakes/fakes.h"

namespace {

struct RecordsTest : ::testing::Test {
    ScratchDirectory Dir;
    void SetUp() override { InstallFakes(); }
};


std::string Record(const std::string& banner, const std::string& account, const std::string& maiden)
{
    auto bytes = EncodeUserRecord({banner, account, maiden});
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST_F(RecordsTest, FieldsSitAtTheirOffsetsWithZerosAfterThem)
{
    std::string expected(UserRecordSize, '\0');
    expected.replace(0, 3, "\x02" "AB");
    expected.replace(80, 5, "\x04" "John");
    expected.replace(116, 6, "\x05" "SMITH");
    EXPECT_EQ(Record("AB", "John", "SMITH"), expected);

    // Texts longer than a field are cut at its capacity.
    std::string full = Record(std::string(100, 'b'), std::string(40, 'n'), std::string(36, 'm'));
    EXPECT_EQ(full, "\x4F" + std::string(79, 'b') + "\x23" + std::string(35, 'n') + "\x23" +
                        std::string(35, 'm'));
}

TEST_F(RecordsTest, OversizedLengthBytesReadAsTheCapacity)
{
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
    EXPECT_EQ(f.Position, 0);
    EXPECT_EQ(CountRecords(f), 1);
    UserRecord header = ReadNextRecord(f);
    EXPECT_EQ(header.Banner, BannerLine);
    EXPECT_TRUE(RecordsAtEnd(f));

    AppendRecord(f, {header.Banner, "Mary Ann Hollis", "SMITH"});
    AppendRecord(f, {header.Banner, "Bo Jones", "BROWN"});
    EXPECT_EQ(CountRecords(f), 3);
    CloseRecordsFile(f);

    OpenRecordsFile(f, "DRAV.DAT");
    SeekRecord(f, 1);
    UserRecord mary = ReadNextRecord(f);
    EXPECT_EQ(mary.AccountName, "Mary Ann Hollis");
    mary.MaidenName = "JONES";
    SeekRecord(f, 1);
    WriteRecordHere(f, mary);
    CloseRecordsFile(f);

    EXPECT_EQ(Dir.Read("DRAV.DAT"), Record(BannerLine, "", "") +
                                        Record(BannerLine, "Mary Ann Hollis", "JONES") +
                                        Record(BannerLine, "Bo Jones", "BROWN"));
}

TEST_F(RecordsTest, ATrailingPartialRecordIsNotReadAndIsOverwrittenByAnAppend)
{
    Dir.Write("DRAV.DAT", Record(BannerLine, "", "") + Record(BannerLine, "Al", "X") +
                              std::string(40, '\x7F'));
    RecordFile f;
    OpenRecordsFile(f, "DRAV.DAT");
    EXPECT_EQ(CountRecords(f), 2);
    int read = 0;
    while (!RecordsAtEnd(f) && read < 5) {
        ReadNextRecord(f);
        ++read;
    }
    EXPECT_EQ(read, 2);
    AppendRecord(f, {BannerLine, "New", "Y"});
    CloseRecordsFile(f);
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
    EXPECT_EQ(RunTimeErrorOf([] {
                  RecordFile f;
                  OpenRecordsFile(f, "DRAV.DAT");
                  ReadNextRecord(f);
              }),
              DosReadPastEnd);
}

}  // namespace
