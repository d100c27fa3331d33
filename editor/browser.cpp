#include "editor/editor.h"

#include <algorithm>

#include "platform/interfaces.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace {

const char* const BrowserTitle = "DRAVEDIT.EXE * DRAV.DAT Editor * Search Utility";

std::string MenuLine()
{
    return std::string("(") + '\x1B' + ") = Last * (" + '\x1A' +
           ") = Next * (S)earch * (E)dit * [Esc] = Quit";
}

// A value row of the browser. The whole row is cleared first: a shorter name
// must not leave the tail of the previous record's name (or of the edit
// dialogue's lines) standing after it.
void ValueLine(const std::string& text)
{
    ConClrEol();
    SayLn(text);
}

// The word flashed at the cursor while paging, then rubbed out again.
void Flash(const std::string& word)
{
    Say(word);
    Clk->Delay(200);
    RubOut(static_cast<int>(word.size()));
}

void DrawRecord(EditorState& state)
{
    ConGotoXY(1, 1);
    ValueLine("There Are " + RecordNumberText(state.RecordCount) + " Records Within DRAV.DAT");
    ValueLine("Record #   : " + RecordNumberText(state.CurrentRecord));
    state.ShownRecord = state.CurrentRecord;
    ValueLine("User Name  : " + state.Buffer.AccountName);
    ValueLine("Maiden Name: " + state.Buffer.MaidenName);
    Say(Replicate("\xC4", 80));
    SayLn(CentreText(MenuLine(), 80));
    ConWriteLn();
    Say("Selection: ");
}

} // namespace

void ReadRecordAt(EditorState& state, int64_t record)
{
    SeekRecord(state.Records, record);
    state.Buffer = ReadNextRecord(state.Records);
}

void StepForward(EditorState& state)
{
    Flash("Forward!");
    if (state.CurrentRecord < state.RecordCount)
        ++state.CurrentRecord;
    else
        state.CurrentRecord = 1;
    ReadRecordAt(state, state.CurrentRecord);
}

void StepBackward(EditorState& state)
{
    Flash("Backward!");
    if (state.CurrentRecord == 1) {
        // The file's present end, so records another node appended since the
        // start are reached this way.
        state.CurrentRecord = std::max<int64_t>(CountRecords(state.Records) - 1, 1);
    } else {
        --state.CurrentRecord;
    }
    ReadRecordAt(state, state.CurrentRecord);
}

void BrowseRecords(EditorState& state)
{
    ConClrScr();
    SayLn(CentreText(BrowserTitle, 80));
    Say(Replicate("\xC4", 80));
    ConWindow(1, 3, 80, 24);
    ConClrScr();

    do {
        DrawRecord(state);
        uint8_t key = UpperKey(Kbd->ReadKey());
        if (key == KeyExtended) {
            state.LastKey = Kbd->ReadKey();
            if (state.LastKey == ScanRight)
                StepForward(state);
            else if (state.LastKey == ScanLeft)
                StepBackward(state);
        } else {
            state.LastKey = key;
            if (key == 'E')
                EditRecord(state.Buffer, state.ShownRecord, state.Records, state.Log);
            else if (key == 'S')
                SearchByName(state);
        }
    } while (state.LastKey != KeyEsc);

    Say("Finished..");
    Clk->Delay(1500);
}
