// The door's look-up of a caller who is not enrolled (a scan of the whole
// DRAV.DAT) beside a plain read of the same file in the same run, over
// 10,000, 100,000, 1,000,000 and 10,000,000 records. Each "Lookup" line
// carries the plain read's time and the ratio of the two; the complexity
// lines show how the scan grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/door_run.h"
#include "common/namematch.h"
#include "common/records.h"
#include "door/door.h"
#include "platform/interfaces.h"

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

std::string FileName(int64_t records)
{
    std::string name = std::to_string(records);
    name.insert(name.begin(), 'D');
    return name + ".DAT";
}

// Names of typical length and mixture; none holds the caller's name.
std::string FileFor(int64_t records)
{
    static const char* const first[] = {"John", "Mary", "Ann", "Robert", "Elizabeth", "Bo",
                                        "Christopher", "Jo", "Margaret", "William"};
    static const char* const last[] = {"Smith", "Jones", "Hollis", "Montgomery", "Li",
                                       "Vanderbilt", "Brown", "O'Neill", "Abbott", "Quimby"};
    std::string name = FileName(records);
    if (fs::exists(name) && static_cast<int64_t>(fs::file_size(name)) == records * UserRecordSize)
        return name;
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

// For the summary: milliseconds of the scan and of the plain read, by size.
std::map<int64_t, std::pair<double, double>>& Figures()
{
    static std::map<int64_t, std::pair<double, double>> figures;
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
    PlainRead(name);  // into the page cache, as for cat in a warm run
    double scanned = 0, read = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        PlainRead(name);
        read += Since(start);
        start = Clock::now();
        benchmark::DoNotOptimize(Scan(name));
        double took = Since(start);
        scanned += took;
        state.SetIterationTime(took);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * UserRecordSize);
    state.counters["read_ms"] = benchmark::Counter(1000 * read / static_cast<double>(state.iterations()));
    state.counters["scan/read"] = benchmark::Counter(scanned / read);
    // The last run of each size is the one reported.
    double runs = static_cast<double>(state.iterations());
    Figures()[state.range(0)] = {1000 * scanned / runs, 1000 * read / runs};
}

void PlainReadOnly(benchmark::State& state)
{
    std::string name = FileFor(state.range(0));
    PlainRead(name);
    for (auto _ : state)
        PlainRead(name);
    state.SetBytesProcessed(state.iterations() * state.range(0) * UserRecordSize);
}

// The scan as it was: one record per read, the end asked of the kernel each
// time, every record decoded and the caller's name matched afresh.
void RecordByRecord(benchmark::State& state)
{
    std::string name = FileFor(state.range(0));
    PlainRead(name);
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
    fs::path largest = scratch / FileName(LargestRecords);
    bool there = fs::exists(largest, ec) && static_cast<int64_t>(fs::file_size(largest, ec)) == bytes;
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

}  // namespace

int main(int argc, char** argv)
{
    static BenchHost host;
    Host = &host;
    // The record files live in a scratch directory of their own.
    fs::path scratch = fs::current_path() / "bench-records";
    fs::create_directories(scratch);
    fs::current_path(scratch);
    Register(Sizes(scratch));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!Figures().empty())
        std::printf("a full look-up scan beside a plain read of the same file:\n");
    for (const auto& [records, ms] : Figures())
        bench::PrintFigure("scan, " + std::to_string(records) + " records", ms.first,
                           "128 KiB read loop", ms.second, "ms", 1.2);
    for (const auto& [records, ms] : FormerFigures()) {
        auto now = Figures().find(records);
        if (now != Figures().end())
            bench::PrintFigure("former scan, a record at a time", 1e6 * ms / double(records),
                               "scan, " + std::to_string(records), 1e6 * now->second.first / double(records),
                               "ns a record", 0);
    }
    return 0;
}
