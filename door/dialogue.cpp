// The heart of the door: find the caller in DRAV.DAT, then ask for the
// maiden name on record (three tries) or enrol a new one.
#include "door/door.h"

#include "common/namematch.h"
#include "doordriver/input.h"
#include "doordriver/lineinput.h"
#include "doordriver/link.h"
#include "doordriver/output.h"
#include "doordriver/session.h"
#include "platform/interfaces.h"
#include "platform/numbers.h"
#include "platform/screen.h"
#include "platform/text.h"

static const char* const RecordsFileName = "DRAV.DAT";
constexpr int16_t AnswerLength = 35;

// Alternating blue and light blue runs of a 79-column rule.
static void DrawRule(const int (&runs)[17])
{
    for (int i = 0; i < 17; ++i) {
        DoorSetColour(i % 2 == 0 ? 1 : 9);
        if (i == 0)
            ConTextBackground(0);
        DoorWrite(Replicate("\xC4", runs[i]));
    }
}

void DrawUpperRule()
{
    static const int runs[17] = {2, 5, 2, 1, 6, 2, 10, 4, 2, 6, 2, 3, 5, 10, 8, 3, 8};
    DrawRule(runs);
}

void DrawLowerRule()
{
    static const int runs[17] = {2, 2, 4, 2, 1, 4, 6, 7, 7, 4, 4, 2, 6, 2, 12, 6, 8};
    DrawRule(runs);
}

void DrawTitleBox()
{
    DrawUpperRule();
    SayLn(CentreText(DoorTitle, 79));
    SayLn(CentreText(DoorCredit, 79));
    DrawLowerRule();
}

// "Correct!" and "Incorrect!" blink in light green on the local screen only.
static void LocalBlinkGreen() { ConTextColour(10 + 16); }

static void EraseWord() { DoorWrite(Replicate("\b \b", 11)); }

// An answer without the blanks around it: a caller who presses the space
// bar to go on, or ends with one, means the name itself.
static std::string Answer(const std::string& typed)
{
    const size_t first = typed.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return typed.substr(first, typed.find_last_not_of(' ') - first + 1);
}

static void ShowSysOpBlock(const DoorState& state)
{
    DoorGotoXY(1, 19);
    SayLocalLn("SysOp Information Below.. (User Cannot See This)");
    DrawUpperRule();
    // The SysOp watching at the console sees the answer on record; the
    // caller never receives this line.
    SayLocalLn(CentreText("SysOp, Correct Name is: " + state.Buffer.MaidenName, 80));
    DrawLowerRule();
}

static bool AskOnce(DoorState& state)
{
    ShowSysOpBlock(state);
    DoorGotoXY(1, 5);
    SayLn("Maiden Name Found..");
    SayLn("You Have (" + IntToText(static_cast<uint16_t>(state.TriesLeft)) +
          ") Tries Left to Get it Right..");
    DoorWriteLn("", 1);
    Say("Maiden Name: ");
    DoorSetColour(15);
    DoorWrite(std::string(AnswerLength, ' '));
    DoorWrite(std::string(AnswerLength, '\b'));
    DoorSession.EchoChar = '*';
    FlushInput();
    state.TypedName = Answer(CutText(InputLine(AnswerLength, true), 35));

    // A name enrolled with blanks around it before they were taken off is
    // still answered by the name alone.
    if (state.TypedName == Answer(state.Buffer.MaidenName)) {
        NoteVerdict(ExitVerified);
        LogEntry(state.Log, ": Correct Maiden Name Entered..");
        LocalBlinkGreen();
        DoorWriteLn("", 1);
        DoorWrite("Correct!");
        Clk->Delay(1000);
        EraseWord();
        DoorClearScreen();
        SayLn("Returning to the BBS..");
        Clk->Delay(500);
        DoorWriteLn("", 1);
        SayLn("Thanks for Using DRAV!");
        Say(ThanksCredit);
        Clk->Delay(1500);
        return true;
    }

    // The number logged is the try being counted now: 3, 2, then 1.
    LogEntry(state.Log, ": INCORRECT INFORMATION ENTERED!  Try #" +
                            IntToText(static_cast<uint16_t>(state.TriesLeft)));
    --state.TriesLeft;
    DoorWriteLn("\a\a\a", 1);
    LocalBlinkGreen();
    DoorWrite("Incorrect!");
    Clk->Delay(1000);
    EraseWord();
    return false;
}

void VerifyCaller(DoorState& state)
{
    bool correct = false;
    do
        correct = AskOnce(state);
    while (!correct && state.TriesLeft != 0);
    if (state.TriesLeft == 0)
        FailCaller(state);
}

void FailCaller(DoorState& state)
{
    LogEntry(state.Log, ": User Failed Security Check * Carrier Dropped!");
    DoorClearScreen();
    DrawTitleBox();
    DoorWriteLn("", 1);
    SayLn(CentreText("3 Strikes and You're Out!  Notifying the SysOp!", 80));
    DoorWriteLn("", 1);
    Say(CentreText("Press Any Key to LogOff: ", 80));
    FlushInput();
    WaitKey();
    SetDtr(false);
    Clk->Delay(1000);
}

void EnrolCaller(DoorState& state)
{
    LogEntry(state.Log, ": Information Not Found..  Prompting for Information..");
    DoorWriteLn("", 1);
    SayLn("For security purposes, we ask that you enter the maiden name of your mother");
    SayLn("for future verification and to keep other users from possibly accessing your");
    SayLn("account.  This information will be held in the strictest confidence of the");
    SayLn("System Operator here.");
    DoorWriteLn("", 1);
    SayLn("From now on, you will be prompted for this information.  If you do not get");
    SayLn("this information correct within 3 tries, the call will be terminated and");
    SayLn("the event will be written to a .LOG file for the SysOp.");
    DoorWriteLn("", 1);

    do {
        DoorGotoXY(1, 14);
        Say("Maiden Name: ");
        DoorSetColour(15);
        DoorSession.EchoChar = '*';
        FlushInput();
        state.TypedName = Answer(CutText(InputLine(AnswerLength, true), 35));
    } while (state.TypedName.empty());

    // The Banner stays as the scan left it: that of the file's last record.
    state.Buffer.AccountName = state.CallerName;
    state.Buffer.MaidenName = state.TypedName;
    // Logged once the record is on disk, so that the log never claims a
    // record that a failed write did not keep.
    AppendRecord(state.Records, state.Buffer);
    NoteVerdict(ExitVerified);
    LogEntry(state.Log, ": New Maiden Name Recorded for New User..");
    CloseRecordsFile(state.Records);
}

bool FindCaller(RecordFile& records, const std::string& callerName, UserRecord& buffer)
{
    // The header record takes part; its empty name matches no caller. The
    // caller's name is looked for as plain text: a name with "&" or "|" in it
    // must not turn into an expression that matches other callers' records.
    NamePattern caller = CompileNameText(callerName);
    if (FindNextRecord(records, caller, buffer) >= 0)
        return true;
    // A file without even its header is no records file: its first read is
    // error 100, and the program ends before anyone is enrolled into it.
    if (records.Position == 0)
        Host->RunTimeError(DosReadPastEnd);
    return false;
}

void RunDialogue(DoorState& state)
{
    state.Buffer = HeaderRecord();
    // A file too short to hold one record (0 bytes, say) gets its header
    // record like a missing one: there is no record in it to lose, and the
    // scan's first read would otherwise fail. A file that holds records is
    // never recreated, even when it cannot be opened for writing.
    if (FileSizeOf(RecordsFileName) < UserRecordSize) {
        CreateRecordsFile(state.Records, RecordsFileName, state.Buffer);
        CloseRecordsFile(state.Records);
    }
    DoorClearScreen();
    state.CallerName = DoorSession.UserName;
    state.TypedName.clear();
    OpenRecordsFile(state.Records, RecordsFileName, state.Log);
    DrawTitleBox();

    state.CallerFound = FindCaller(state.Records, state.CallerName, state.Buffer);

    if (state.CallerFound)
        VerifyCaller(state);
    else
        EnrolCaller(state);
}
