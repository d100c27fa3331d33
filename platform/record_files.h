// Files of fixed-size records by their DOS names.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/trusted_open.h"

struct RecordFile {
    int Fd = -1;
    int RecordSize = 0;
    int64_t Position = 0;  // record number of the next read or write
    // Set by RecordOpen: group or others may read the file.
    bool OthersMayRead = false;
};

// Opens an existing file for reading and writing; tested.
int RecordOpen(RecordFile& f, std::string_view dosName, int recordSize);
// Makes the file hold the first record alone: created when missing (mode
// 0600, since records files hold every caller's secret answer), emptied when
// it holds no whole record. Done under the lock, and a file that holds a
// record by then is left as it is, so that two nodes starting a new file at
// once cannot wipe each other's records. Failure is a run-time error.
void RecordCreate(RecordFile& f, std::string_view dosName, int recordSize, const uint8_t* first);
void RecordSeek(RecordFile& f, int64_t record);
// Reads the record at the position; a read past the last whole record is
// run-time error 100.
void RecordRead(RecordFile& f, uint8_t* data);
// Reads as many whole records as follow the position, up to count, into data
// (room for count records), in as few reads as the file gives them; moves the
// position past them and returns how many were read, 0 at the end. Bytes of a
// record cut short at the end are not counted. A failed read is run-time
// error 100.
int64_t RecordReadBlock(RecordFile& f, uint8_t* data, int64_t count);
// Writes at the position under an exclusive advisory lock held only for the
// write; an incomplete write is run-time error 101, once the file has been
// put back as it was under the same lock (its length and the bytes that the
// write went over), so that no part of a record stays behind.
void RecordWrite(RecordFile& f, const uint8_t* data);
// Positions at the number of whole records and writes there, both under one
// lock, so two nodes appending at once both keep their record. An incomplete
// append is put back as above before run-time error 101.
void RecordAppend(RecordFile& f, const uint8_t* data);
int64_t RecordCount(RecordFile& f);
bool RecordEof(RecordFile& f);
void RecordClose(RecordFile& f);
