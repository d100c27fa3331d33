// The look-up's pass over a record file: every record once and in order,
// wherever it starts, whether the file grows or is cut under it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/record_scan.h"
#include "tests/fakes/fakes.h"

namespace {

// Large records, so that files big enough to be mapped stay few in records.
constexpr int Size = 1024;

// Record i holds i in its first bytes and is otherwise filled with i's low
// byte, so that a run shows both which records it holds and that all of
// their bytes are there.
std::string Numbered(int64_t from, int64_t to)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>((to - from) * Size));
    for (int64_t i = from; i < to; ++i) {
        char record[Size];
        std::memset(record, static_cast<char>(i & 0xFF), Size);
        std::memcpy(record, &i, sizeof i);
        bytes.append(record, Size);
    }
    return bytes;
}

int64_t NumberOf(const uint8_t* record)
{
    int64_t i;
    std::memcpy(&i, record, sizeof i);
    for (int b = sizeof i; b < Size; ++b)
        if (record[b] != static_cast<uint8_t>(i & 0xFF))
            return -1;
    return i;
}

struct RecordScanTest : ::testing::Test {
    ScratchDirectory Dir;
    RecordFile File;
    void SetUp() override { InstallFakes(); }
    void Open(const std::string& bytes)
    {
        Dir.Write("R.DAT", bytes);
        ASSERT_EQ(RecordOpen(File, "R.DAT", Size), 0);
    }
    void TearDown() override { RecordClose(File); }
};

// Appends the numbers of a run's records to seen; -1 where a record is not
// the one that belongs there.
void Note(std::vector<int64_t>& seen, int64_t first, const uint8_t* run, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        int64_t n = NumberOf(run + i * Size);
        seen.push_back(n == first + i ? n : -1);
    }
}

std::vector<int64_t> Range(int64_t from, int64_t to)
{
    std::vector<int64_t> all;
    for (int64_t i = from; i < to; ++i)
        all.push_back(i);
    return all;
}

TEST_F(RecordScanTest, EveryRecordIsLookedAtOnceInOrderAndTheOneWantedEndsThePass)
{
    const int64_t window = RecordScanWindowBytes / Size;
    const int64_t read = RecordScanReadBytes / Size;  // the most that is read
    struct Case {
        const char* Name;
        int64_t Records;
        int64_t From;
        int64_t Wanted;  // -1: none
    } cases[] = {
        {"empty", 0, 0, -1},
        {"one", 1, 0, -1},
        {"read, the last wanted", read, 0, read - 1},
        {"mapped, from a record inside a page", read + 1, 7, -1},
        {"mapped, the first wanted", read + 1, 0, 0},
        {"from the end", read + 1, read + 1, -1},
        {"across runs", window + read + 1, 3, window},
        {"the last of a run wanted", window + read + 1, 0, window - 1},
        {"runs, then the rest read", window + 100, 0, window + 99},
    };
    for (const auto& c : cases) {
        Open(Numbered(0, c.Records) + "cut short");
        RecordSeek(File, c.From);
        std::vector<int64_t> seen;
        int64_t found = RecordScan(File, [&](int64_t first, const uint8_t* run, int64_t count) {
            Note(seen, first, run, count);
            return c.Wanted >= first && c.Wanted < first + count ? c.Wanted - first : count;
        });
        EXPECT_EQ(found, c.Wanted) << c.Name;
        EXPECT_EQ(File.Position, c.Wanted >= 0 ? c.Wanted + 1 : c.Records) << c.Name;
        const int64_t last = c.Wanted >= 0 ? c.Wanted + 1 : c.Records;
        // Seen up to the end of the run the one wanted is in.
        ASSERT_GE(static_cast<int64_t>(seen.size()), last - c.From) << c.Name;
        seen.resize(static_cast<size_t>(last - c.From));
        EXPECT_EQ(seen, Range(c.From, last)) << c.Name;
        RecordClose(File);
    }
}

TEST_F(RecordScanTest, RecordsAppendedDuringThePassAreLookedAt)
{
    Open(Numbered(0, 7000));
    std::vector<int64_t> seen;
    bool appended = false;
    int64_t found = RecordScan(File, [&](int64_t first, const uint8_t* run, int64_t count) {
        if (!appended) {
            std::string more = Numbered(7000, 10000);
            EXPECT_EQ(pwrite(File.Fd, more.data(), more.size(), 7000 * Size),
                      static_cast<ssize_t>(more.size()));
            appended = true;
        }
        Note(seen, first, run, count);
        return count;
    });
    EXPECT_EQ(found, -1);
    EXPECT_EQ(File.Position, 10000);
    EXPECT_EQ(seen, Range(0, 10000));
}

// A copy written over DRAV.DAT while a node is looking through it empties
// the file first: the pages under the pass are gone, and the pass goes on to
// where the file now ends, not into a fault.
TEST_F(RecordScanTest, AFileCutUnderThePassEndsWhereItNowEnds)
{
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
    Open(Numbered(0, 20000));
    std::vector<int64_t> seen;
    int calls = 0;
    int64_t found = RecordScan(File, [&](int64_t first, const uint8_t* run, int64_t count) {
        if (++calls == 1) {
            EXPECT_EQ(ftruncate(File.Fd, 1500 * Size), 0);
        }
        Note(seen, first, run, count);
        return count;
    });
    EXPECT_EQ(found, -1);
    EXPECT_EQ(File.Position, 1500);
    // The run cut short was looked at again, in reads.
    EXPECT_GE(calls, 2);
    ASSERT_GE(seen.size(), 1500u);
    std::vector<int64_t> after(seen.end() - 1500, seen.end());
    EXPECT_EQ(after, Range(0, 1500));
    // And the bus error is the program's again.
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

}  // namespace
