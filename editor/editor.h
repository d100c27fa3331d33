// dravedit: the SysOp's local browser, search and editor for DRAV.DAT.
// Everything is the local screen and the local keyboard; of the door driver
// only its initialisation runs.
#pragma once

#include <cstdint>
#include <string>

#include "common/actlog.h"
#include "common/records.h"
#include "platform/record_files.h"

// The editor's whole state, owned by the run. Record numbers are as wide as
// the file's, since the door appends without limit; the header record is
// number 0.
struct EditorState {
    UserRecord Buffer;          // always the record numbered CurrentRecord while drawn
    int64_t RecordCount = 0;    // user records, taken once at start
    int64_t CurrentRecord = 1;
    int64_t ShownRecord = 1;    // what the browser displayed last
    std::string SearchText;     // capacity 35
    int64_t SearchPosition = 0;
    uint8_t LastKey = 0;
    RecordFile Records;
    ActivityLog Log;
};

// Longest name or search string typed on the local line editor.
constexpr int16_t EditorFieldWidth = 35;

// Key values as the local keyboard gives them. An extended key comes as
// KeyExtended, then its PC scan code as a second value.
enum KeyValue : uint8_t {
    KeyExtended = 0,
    KeyBackspace = 8,
    KeyLineFeed = 10,
    KeyEnter = 13,
    KeyEsc = 27,
    ScanLeft = 75,
    ScanRight = 77,
};
// Characters written to the screen for what they do there.
enum ScreenControl : uint8_t {
    Bell = 7,
    Backspace = 8,  // one column left
};

// The whole run: log, DRAV.DAT, browser, ending. Ends through Host->Exit.
[[noreturn]] void RunEditor();

void BrowseRecords(EditorState& state);
void StepForward(EditorState& state);
void StepBackward(EditorState& state);
void ReadRecordAt(EditorState& state, int64_t record);
void SearchByName(EditorState& state);

// The edit dialogue on the shown record; a change is logged and written back
// at once at shownRecord.
void EditRecord(UserRecord& buffer, int64_t shownRecord, RecordFile& records, ActivityLog& log);

// Line input on the local keyboard: at most maximum characters; Backspace
// writes the fill character over the erased one. Esc gives the empty text.
std::string ReadLocalLine(uint8_t fill, int16_t maximum);

// The editor's usual colours: capitals light grey, small letters white,
// digits light cyan.
void Say(const std::string& text);
void SayLn(const std::string& text);
// Plain runs, in whatever colour is current.
void WriteRun(uint8_t ch, int count);
// Blanks the count characters left of the cursor, which ends where they began.
void RubOut(int count);
// Upper-cases a to z only.
uint8_t UpperKey(uint8_t key);
// A record number in decimal, however large.
std::string RecordNumberText(int64_t record);
