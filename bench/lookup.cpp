// The door's look-up of a caller who is not enrolled (a scan of the whole
// DRAV.DAT) beside a plain read of the same file in the same run, over
// 10,000, 100,000, 1,000,000 and 10,000,000 records. Each "Lookup" line
// carries the plain read's time and the ratio of the two; the complexity
// lines show how the scan grows. Both sides find the file in the page
// cache as read back from the disk. At the end, the whole door from its
// start to the maiden-name prompt beside a process that reads the file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/door_run.h"
#include "common/namematch.h"
#include "common/records.h"
#include "door/door.h"
#include "platform/interfaces.h"

#ifndef DRAV_BINARY
#define DRAV_BINARY "drav"
#endif
#ifndef READ_BINARY
#define READ_BINARY "bench_read_c"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file error would end the program through the host; say so plainly.
struct BenchHost : ProgramHost {
    [[noreturn]] void Exit(int code) override { std::exit(code); }
    [[noreturn]] void RunTimeError(int number) override
    {
        std::fprintf(stderr, "Runtime error %d\n", number);
        std::exit(number);
    }
    [[noreturn]] void Fail(int code, const std::string& message) override
    {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::exit(code);
    }
    void SetBreakCheck(bool) override {}
};

// A name of usual length that no record holds.
const char* const CallerName = "Zachary Quinn";

// Each size's file is the DRAV.DAT of a directory of its own, with a drop
// file beside it, so that the door itself can be started on it.
std::string FileName(int64_t records) { return std::to_string(records) + "/DRAV.DAT"; }

// Where earlier runs kept the file.
std::string FormerName(int64_t records)
{
    std::string name = "D";
    name += std::to_string(records);
    name += ".DAT";
    return name;
}

// The file read by neither side yet: written out to the disk and dropped
// from the page cache, then read once. A file just written is read more
// slowly than one read back from the disk (its pages are cached in smaller
// pieces), so a reference timed on it would make the scan look cheap.
void SettleInCache(const std::string& name)
{
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0)
        bench::Fail("cannot drop " + name + " from the page cache");
    close(fd);
}

void PlainRead(const std::string& name);

// Names of typical length and mixture; none holds the caller's name (nor
// the drop file's). Made once, and settled once a run for every side.
std::string FileFor(int64_t records)
{
    static const char* const first[] = {"John", "Mary", "Ann", "Robert", "Elizabeth", "Bo",
                                        "Christopher", "Jo", "Margaret", "William"};
    static const char* const last[] = {"Smith", "Jones", "Hollis", "Montgomery", "Li",
                                       "Vanderbilt", "Brown", "O'Neill", "Abbott", "Quimby"};
    static std::set<int64_t> settled;
    std::string name = FileName(records);
    if (settled.count(records) != 0)
        return name;
    fs::create_directories(std::to_string(records));
    bench::WriteDropFile(std::to_string(records));
    // Where an earlier run kept the file under its former name.
    std::string former = FormerName(records);
    std::error_code ec;
    if (fs::exists(former, ec) && !fs::exists(name, ec))
        fs::rename(former, name, ec);
    if (!fs::exists(name, ec) || static_cast<int64_t>(fs::file_size(name, ec)) != records * UserRecordSize) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        auto header = EncodeUserRecord(HeaderRecord());
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        for (int64_t i = 1; i < records; ++i) {
            UserRecord r{BannerLine,
                         std::string(first[i % 10]) + " " + last[(i / 10) % 10] +
                             (i % 3 == 0 ? " Jr" : ""),
                         "MAIDEN"};
            auto bytes = EncodeUserRecord(r);
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        if (!out.flush())
            bench::Fail("cannot write " + name);
    }
    SettleInCache(name);
    PlainRead(name);  // into the page cache, as for cat in a warm run
    settled.insert(records);
    return name;
}

// What `cat` does: reads of 128 KiB into one page-aligned buffer, nothing
// else.
void PlainRead(const std::string& name)
{
    constexpr size_t Size = 128 * 1024;
    static char* buffer = static_cast<char*>(std::aligned_alloc(4096, Size));
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    while (read(fd, buffer, Size) > 0) {
    }
    close(fd);
    benchmark::DoNotOptimize(buffer);
}

bool Scan(const std::string& name)
{
    RecordFile file;
    OpenRecordsFile(file, name);
    UserRecord buffer;
    bool found = FindCaller(file, CallerName, buffer);
    CloseRecordsFile(file);
    if (buffer.AccountName.empty())
        std::abort();  // the last record must be in the buffer
    return found;
}

// For the summary, by size: milliseconds of the scan and of the plain read,
// and the ratio of each pair.
struct ScanFigures {
    double ScanMs = 0, ReadMs = 0;
    std::vector<double> Ratios;
};

std::map<int64_t, ScanFigures>& Figures()
{
    static std::map<int64_t, ScanFigures> figures;
    return figures;
}

// Milliseconds of the former scan, by size.
std::map<int64_t, double>& FormerFigures()
{
    static std::map<int64_t, double> figures;
    return figures;
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Lookup(benchmark::State& state)
{
    std::string name = FileFor(state.range(0));
    double scanned = 0, read = 0;
    std::vector<double> ratios;
    bool readFirst = true;
    for (auto _ : state) {
        // The two in turn, which goes first changing each time.
        double readTook = 0, took = 0;
        for (int side : {readFirst ? 0 : 1, readFirst ? 1 : 0}) {
            auto start = Clock::now();
            if (side == 0)
                PlainRead(name);
            else
                benchmark::DoNotOptimize(Scan(name));
            (side == 0 ? readTook : took) = Since(start);
        }
        readFirst = !readFirst;
        read += readTook;
        scanned += took;
        ratios.push_back(took / readTook);
        state.SetIterationTime(took);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * UserRecordSize);
    state.counters["read_ms"] = benchmark::Counter(1000 * read / static_cast<double>(state.iterations()));
    state.counters["scan/read"] = benchmark::Counter(scanned / read);
    // The last run of each size is the one reported.
    double runs = static_cast<double>(state.iterations());
    Figures()[state.range(0)] = {1000 * scanned / runs, 1000 * read / runs, std::move(ratios)};
}

void PlainReadOnly(benchmark::State& state)
{
    std::string name = FileFor(state.range(0));
    for (auto _ : state)
        PlainRead(name);
    state.SetBytesProcessed(state.iterations() * state.range(0) * UserRecordSize);
}

// The scan as it was: one record per read, the end asked of the kernel each
// time, every record decoded and the caller's name matched afresh.
void RecordByRecord(benchmark::State& state)
{
    std::string name = FileFor(state.range(0));
    double took = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        RecordFile file;
        OpenRecordsFile(file, name);
        bool found = false;
        do
            found = NameContains(CallerName, ReadNextRecord(file).AccountName);
        while (!found && !RecordsAtEnd(file));
        CloseRecordsFile(file);
        benchmark::DoNotOptimize(found);
        took += Since(start);
    }
    FormerFigures()[state.range(0)] = 1000 * took / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0) * UserRecordSize);
}

constexpr int64_t LargestRecords = 10'000'000;

// The sizes scanned: 10,000 to 1,000,000 records, and 10,000,000 (a file of
// 1.5 GB, kept with the others) where the disk has room for it beside a
// margin, or where it is there already.
std::vector<int64_t> Sizes(const fs::path& scratch)
{
    std::vector<int64_t> sizes{10'000, 100'000, 1'000'000};
    const int64_t bytes = LargestRecords * UserRecordSize;
    std::error_code ec;
    bool there = false;
    for (const fs::path& largest : {scratch / FileName(LargestRecords),
                                    scratch / FormerName(LargestRecords)})
        there = there || (fs::exists(largest, ec) &&
                          static_cast<int64_t>(fs::file_size(largest, ec)) == bytes);
    fs::space_info space = fs::space(scratch, ec);
    if (there || (!ec && space.available > static_cast<uintmax_t>(2 * bytes + (1LL << 30))))
        sizes.push_back(LargestRecords);
    else
        std::printf("(%lld records left out: the disk has no room for their %lld MB)\n",
                    static_cast<long long>(LargestRecords), static_cast<long long>(bytes >> 20));
    return sizes;
}

void Register(const std::vector<int64_t>& sizes)
{
    auto* lookup = benchmark::RegisterBenchmark("Lookup", Lookup);
    auto* read = benchmark::RegisterBenchmark("PlainReadOnly", PlainReadOnly);
    for (int64_t records : sizes) {
        lookup->Arg(records);
        read->Arg(records);
    }
    lookup->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
    read->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RecordByRecord", RecordByRecord)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);
}

// The pause the door makes before its look-up, taken off its time.
constexpr double PauseMs = 1000.0;

// Start to the bytes on the caller's line: the real drav for a remote
// caller not on record, up to its maiden-name prompt, and the read loop of
// read_c.c up to its one line, in turns on the same file in the same cache
// state; the ratio pair by pair.
void WholeDoor(int64_t records, int rounds)
{
    const std::string dir = fs::absolute(std::to_string(records)).string();
    FileFor(records);
    auto door = [&] {
        bench::Started s = bench::StartOnSocket(dir, DRAV_BINARY);
        std::string received;
        if (!bench::ReadUntil(s.Line, "Maiden Name: ", 60.0, received))
            bench::Fail("drav gave no prompt (see " + dir + "/stderr.txt)");
        double ms = bench::Milliseconds(bench::Clock::now() - s.At) - PauseMs;
        bench::Stop(s);
        return ms;
    };
    auto read = [&] {
        bench::Started s = bench::StartOnSocket(dir, READ_BINARY);
        std::string received;
        if (!bench::ReadUntil(s.Line, "read\n", 60.0, received))
            bench::Fail("the read loop failed (see " + dir + "/stderr.txt)");
        double ms = bench::Milliseconds(bench::Clock::now() - s.At);
        bench::Stop(s);
        return ms;
    };
    door();  // both programs into the page cache
    read();
    std::vector<double> doorMs, readMs, ratios;
    for (int r = 0; r < rounds; ++r) {
        // Which side goes first changes each round.
        double first = r % 2 == 0 ? door() : read();
        double second = r % 2 == 0 ? read() : door();
        doorMs.push_back(r % 2 == 0 ? first : second);
        readMs.push_back(r % 2 == 0 ? second : first);
        ratios.push_back(doorMs.back() / readMs.back());
    }
    bench::PrintFigure("whole door, " + std::to_string(records) + " records", bench::Quantile(doorMs, 0.5),
                       "read loop process", bench::Quantile(readMs, 0.5), "ms", 1.2);
    std::printf("  %-34s ratio min / median / max %5.2f / %5.2f / %5.2f over %d rounds\n", "",
                bench::Quantile(ratios, 0), bench::Quantile(ratios, 0.5), bench::Quantile(ratios, 1),
                rounds);
}

}  // namespace

int main(int argc, char** argv)
{
    static BenchHost host;
    Host = &host;
    // The record files live in a scratch directory of their own.
    fs::path scratch = fs::current_path() / "bench-records";
    fs::create_directories(scratch);
    fs::current_path(scratch);
    const std::vector<int64_t> sizes = Sizes(scratch);
    Register(sizes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!Figures().empty())
        std::printf("a full look-up scan beside a plain read of the same file, in process (means; "
                    "then the ratio of each pair, min / median / max):\n");
    for (const auto& [records, f] : Figures()) {
        bench::PrintFigure("scan, " + std::to_string(records) + " records", f.ScanMs,
                           "128 KiB read loop", f.ReadMs, "ms", 1.2);
        std::printf("  %-34s ratio min / median / max %5.2f / %5.2f / %5.2f over %zu pairs\n", "",
                    bench::Quantile(f.Ratios, 0), bench::Quantile(f.Ratios, 0.5),
                    bench::Quantile(f.Ratios, 1), f.Ratios.size());
    }
    for (const auto& [records, ms] : FormerFigures()) {
        auto now = Figures().find(records);
        if (now != Figures().end())
            bench::PrintFigure("former scan, a record at a time", 1e6 * ms / double(records),
                               "scan, " + std::to_string(records), 1e6 * now->second.ScanMs / double(records),
                               "ns a record", 0);
    }
    std::printf("start to the prompt for a caller not on record, less the door's 1 s pause, beside "
                "a process that reads the file (medians):\n");
    for (int64_t records : sizes)
        if (records >= 1'000'000)
            WholeDoor(records, records >= LargestRecords ? 7 : 15);
    return 0;
}
