// A pass over a record file that looks at the records where they lie in the
// page cache, instead of copying them out a block at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/record_files.h"

// Given a run of consecutive whole records: the number of its first, its
// bytes and how many it holds. Returns the index in the run of the record
// wanted, or the count to go on. The bytes last only for the call, and the
// call must not allocate or throw (it may be left at any byte it reads).
using RecordRun = std::function<int64_t(int64_t first, const uint8_t* records, int64_t count)>;

// How much of the file a run covers at most: enough that mapping it costs
// little beside looking at it, little enough to stay out of the way of the
// rest of the machine.
constexpr int64_t RecordScanWindowBytes = 32 << 20;

// What is left of the file when it is this size or smaller is read, not
// mapped: below about 6 MB the mapping costs more than the copy.
constexpr int64_t RecordScanReadBytes = 6 << 20;

// Hands the whole records from the position to the end of the file to look,
// in runs, up to the end as it is when the pass gets there (records appended
// meanwhile are looked at). Returns the number of the record wanted, with the
// position just after it, or -1 with the position at the end. When the file
// is cut shorter under the pass (a copy written over it, say), the pass reads
// on from the run it was in and ends where the file now ends. A failed read
// is run-time error 100.
int64_t RecordScan(RecordFile& f, const RecordRun& look);
