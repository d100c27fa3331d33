#include "platform/record_scan.h"

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/interfaces.h"

namespace {

// The block of the reads.
constexpr int64_t BlockRecords = 1024;

struct alignas(4096) Page {
    uint8_t Bytes[4096];
};

// One for the program's life, made at its first use: neither program scans
// two files at once.
uint8_t* ReadBlock(int recordSize)
{
    static std::unique_ptr<Page[]> pages;
    static size_t held = 0;
    size_t wanted = (static_cast<size_t>(BlockRecords) * static_cast<size_t>(recordSize) +
                     sizeof(Page) - 1) / sizeof(Page);
    if (held < wanted) {
        pages.reset(new Page[wanted]);
        held = wanted;
    }
    return pages[0].Bytes;
}

// Where a bus error means that the file was cut under the mapping: the
// bytes mapped, and where the pass goes back to.
sigjmp_buf* volatile guardJump = nullptr;
const uint8_t* volatile guardFrom = nullptr;
const uint8_t* volatile guardTo = nullptr;

void OnBusError(int signal, siginfo_t* info, void*)
{
    const auto* at = static_cast<const uint8_t*>(info->si_addr);
    if (guardJump != nullptr && at >= guardFrom && at < guardTo)
        siglongjmp(*guardJump, 1);
    // Some other fault: the instruction runs again and the signal does what
    // it would have done without this handler.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
}

// The handler for the length of one pass, then whatever was there before.
struct BusErrorGuard {
    struct sigaction Previous {};
    bool Installed = false;
    bool Install()
    {
        if (Installed)
            return true;
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        Installed = sigaction(SIGBUS, &action, &Previous) == 0;
        return Installed;
    }
    ~BusErrorGuard()
    {
        if (Installed)
            sigaction(SIGBUS, &Previous, nullptr);
    }
};

// The rest of the pass in reads, to wherever the file ends.
int64_t ReadRuns(RecordFile& f, const RecordRun& look)
{
    uint8_t* block = ReadBlock(f.RecordSize);
    for (;;) {
        int64_t first = f.Position;
        int64_t count = RecordReadBlock(f, block, BlockRecords);
        if (count == 0)
            return -1;
        int64_t at = look(first, block, count);
        if (at < count) {
            f.Position = first + at + 1;
            return first + at;
        }
    }
}

// Looks at one mapped run; false when the file turned out shorter than the
// mapping, and at is then unset.
bool LookAtMapped(const RecordRun& look, int64_t first, const uint8_t* mapped, size_t length,
                  const uint8_t* run, int64_t count, int64_t& at)
{
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        guardJump = nullptr;
        return false;
    }
    guardFrom = mapped;
    guardTo = mapped + length;
    guardJump = &jump;
    at = look(first, run, count);
    guardJump = nullptr;
    return true;
}

}  // namespace

int64_t RecordScan(RecordFile& f, const RecordRun& look)
{
    // Before the sizes below are worked out from the record's.
    if (f.Fd < 0 || f.RecordSize <= 0)
        Host->RunTimeError(DosFileNotOpen);
    const int64_t size = f.RecordSize;
    const int64_t page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    const int64_t windowRecords = std::max<int64_t>(1, RecordScanWindowBytes / size);
    BusErrorGuard guard;
    for (;;) {
        int64_t left = RecordCount(f) - f.Position;
        if (left * size <= RecordScanReadBytes)
            break;
        const int64_t count = std::min(left, windowRecords);
        const off_t from = static_cast<off_t>(f.Position * size);
        const off_t mapFrom = from / page * page;
        const size_t length = static_cast<size_t>(from - mapFrom + count * size);
        void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, f.Fd, mapFrom);
        if (map == MAP_FAILED)
            break;
        if (!guard.Install()) {
            munmap(map, length);
            break;
        }
        const auto* mapped = static_cast<const uint8_t*>(map);
        int64_t at = count;
        bool whole = LookAtMapped(look, f.Position, mapped, length, mapped + (from - mapFrom),
                                  count, at);
        munmap(map, length);
        if (!whole)
            break;
        if (at < count) {
            f.Position += at + 1;
            return f.Position - 1;
        }
        f.Position += count;
    }
    return ReadRuns(f, look);
}
