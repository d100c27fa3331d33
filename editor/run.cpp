#include "editor/editor.h"

#include "platform/interfaces.h"
#include "platform/record_files.h"
#include "platform/screen.h"

namespace {

const char* const RecordsFileName = "DRAV.DAT";
const char* const EditorLogName = "DRAVEDIT.LOG";

[[noreturn]] void ExitEditor() { ExitProgram(0); }

// The screen of a run that has nothing to work on: three bells, the reason,
// and the program ends with code 0 without a log line.
[[noreturn]] void Abandon(EditorState& state, const std::string& reason, bool recordsOpen)
{
    ConClrScr();
    WriteRun(Bell, 3);
    SayLn(reason);
    SayLn("ZAZEDUZ.EXE Aborted..");
    ConWriteLn();
    if (recordsOpen)
        CloseRecordsFile(state.Records);
    CloseActivityLog(state.Log);
    ExitEditor();
}

} // namespace

void RunEditor()
{
    // With no terminal there is no SysOp to type: leave before anything is
    // opened, so neither file is touched.
    if (!Kbd->Present())
        Host->Fail(1, "DRAVEDIT.EXE Needs a Terminal: No Local Keyboard..  Nothing Done..");

    EditorState state;
    OpenActivityLog(state.Log, EditorLogName, EditorLogTitle);
    Host->SetBreakCheck(false);

    // Only a file that is not there is "not found": one that cannot be opened
    // now (refused, read-only, no descriptor left) is a run-time error.
    int error = FileOpenError(RecordsFileName);
    if (error == DosFileNotFound || error == DosPathNotFound)
        Abandon(state, "DRAV.DAT Not Found..  Nothing to Edit..", false);
    if (error != 0)
        Host->RunTimeError(error);

    OpenRecordsFile(state.Records, RecordsFileName, state.Log);
    // A file that ends inside or right after the header record (a door run
    // whose caller hung up while enrolling leaves one) has no record 1.
    int64_t users = CountRecords(state.Records) - 1;
    if (users < 1)
        Abandon(state, "DRAV.DAT Holds No Records..  Nothing to Edit..", true);
    state.RecordCount = users;
    state.CurrentRecord = 1;
    ReadRecordAt(state, state.CurrentRecord);

    BrowseRecords(state);

    LogClosingRule(state.Log);
    CloseActivityLog(state.Log);
    CloseRecordsFile(state.Records);
    ConWindow(1, 1, 80, 25);
    ConClrScr();
    SayLn("Thanks for Using DRAVEDIT!");
    ConWriteLn();
    ExitEditor();
}
