/*
 * Finds records by name and lets the SysOp pick one for the browser. SearchByName reads the
 * pattern, then walks the file from its start; OfferMatch shows a match and asks. Yes moves
 * CurrentRecord to the match, No carries on from the file position, and Quit or the end of the
 * file brings the shown record back into Buffer. On return Buffer and CurrentRecord agree again.
 */
#include "common/classcolour.h"
#include "editor/editor.h"

#include "common/namematch.h"
#include "platform/interfaces.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace {

enum class Answer { Yes, No, Quit };

Answer ReadAnswer()
{
    for (;;) {
        // The two values of an extended key come as two ordinary values.
        uint8_t key = UpperKey(Kbd->ReadKey());
        // Page Down's scan code 81 equals Q, so that key quits.
        if (key == 'Y')
            return Answer::Yes;
        if (key == 'N')
            return Answer::No;
        if (key == 'Q')
            return Answer::Quit;
    }
}

// Offers the match just read; true when the search is done.
bool OfferMatch(EditorState& state)
{
    // The prompt on row 10 goes first, so that the cursor ends on row 9, where the answer is
    // echoed.
    ConGotoXY(1, 10);
    Say(CentreText(std::string("\xF9.\xFA") + "Enter (Y)es / (N)o / (Q) to Quit" + "\xFA.\xF9", 80));
    ConGotoXY(1, 7);
    SayLn("Record #  : " + RecordNumberText(state.SearchPosition));
    Say("Found\xFA\xC4\xF9\xC4>: ");
    // Wipes the name of the previous match, which may be longer.
    WriteRun(' ', 35);
    WriteRun(Backspace, 35);
    SayLn(state.Buffer.AccountName);
    WriteRandomColoured("This One? : ", 7, 15, 11);

    bool done = false;
    switch (ReadAnswer()) {
    case Answer::Quit:
        Say("Quit!");
        Clk->Delay(500);
        ConClrScr();
        done = true;
        ReadRecordAt(state, state.ShownRecord);
        break;
    case Answer::Yes:
        SayLn("Yes!");
        Clk->Delay(200);
        ConWriteLn();
        ConWriteLn();
        WriteColouredLn(CentreText("Stand By..", 80), 135, 143, 11);
        Clk->Delay(200);
        Say(CentreText("Getting Record #: " + RecordNumberText(state.SearchPosition), 80));
        Clk->Delay(1000);
        done = true;
        // Buffer already holds this match, so nothing is read again.
        state.CurrentRecord = state.SearchPosition;
        ConClrScr();
        break;
    case Answer::No:
        Say("No!");
        break;
    }
    Clk->Delay(500);
    // Takes "No!" away before the next match is drawn.
    RubOut(3);
    return done;
}

} // namespace

void SearchByName(EditorState& state)
{
    ConClrScr();
    ConGotoXY(1, 2);
    SayLn("\xF9 Search by Name \xF9 ");
    SayLn("Press [Esc] to Abort..");
    ConGotoXY(1, 5);
    Say("Search String  : ");
    ConTextColour(15);
    ConTextBackground(1);
    WriteRun(177, 35);
    // The cursor returns to the field's start; ReadLocalLine gets the same 177, so Backspace
    // restores the field.
    WriteRun(Backspace, 35);
    state.SearchText = ReadLocalLine(177, EditorFieldWidth);
    ConTextBackground(0);
    state.SearchPosition = 0;
    ConClrScr();
    ConWriteLn();
    if (state.SearchText.empty())
        return;

    ConGotoXY(1, 3);
    SayLn(CentreText("\xFE Searching \xFE", 80));
    SayLn("Search for: " + state.SearchText);

    // From record 0 to the file's present end; the header's empty name
    // matches nothing. The pattern is made ready once for the whole file.
    NamePattern pattern = CompileNamePattern(state.SearchText);
    SeekRecord(state.Records, 0);
    bool done = false;
    while (!done) {
        int64_t found = FindNextRecord(state.Records, pattern, state.Buffer);
        if (found < 0)
            break;
        state.SearchPosition = found;
        done = OfferMatch(state);
    }
    // Buffer may hold a refused match: with 12 shown and 40 refused, record 12 is read back.
    if (!done) {
        state.CurrentRecord = state.ShownRecord;
        ReadRecordAt(state, state.CurrentRecord);
        ConClrScr();
    }
}
