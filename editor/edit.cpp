/*
 * Asks for a new user name or maiden name and stores it in one record. EditRecord changes the
 * caller's buffer, so the browser can redraw the new value without reading the file again. The
 * file is written once, at the end, and only after a non-empty answer.
 */
#include "editor/editor.h"

#include "platform/interfaces.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace {

uint8_t ReadChoice()
{
    for (;;) {
        // An extended key's scan code counts like a typed key: right arrow's
        // is an M.
        uint8_t key = UpperKey(Kbd->ReadKey());
        if (key == 'U' || key == 'M' || key == KeyEnter)
            return key;
    }
}

// Empty text means keep the current value: it comes back for Esc and for Enter with nothing typed.
std::string AskNewName(const std::string& currentLabel, const std::string& current,
                       const std::string& prompt)
{
    ConClrScr();
    ConWriteLn();
    SayLn("Press [Esc] to Abort..");
    SayLn(currentLabel + current);
    Say(prompt);
    return ReadLocalLine(0, EditorFieldWidth);
}

} // namespace

void EditRecord(UserRecord& buffer, int64_t shownRecord, RecordFile& records, ActivityLog& log)
{
    // Logged before any change, so the log holds the old name as well as the new one.
    LogEntry(log, ": Editing Statistics for " + LogSafeName(buffer.AccountName));
    ConClrScr();
    SayLn("Editing User: " + buffer.AccountName);
    SayLn("Maiden Name : " + buffer.MaidenName);
    ConWriteLn();
    SayLn("Press [Enter] to Abort..");
    Say("Edit (U)ser Name or (M)aiden Name: ");

    bool changed = false;
    switch (ReadChoice()) {
    case 'U': {
        std::string name = AskNewName("Current  : ", buffer.AccountName, "User Name: ");
        if (!name.empty()) {
            buffer.AccountName = name;
            changed = true;
            LogEntry(log, ": User Name Changed to \"" + LogSafeName(buffer.AccountName) + "\".");
        }
        break;
    }
    case 'M': {
        std::string name = AskNewName("Current    : ", buffer.MaidenName, "Maiden Name: ");
        if (!name.empty()) {
            changed = true;
            // The answer is a secret: the log says only that it changed.
            LogEntry(log, ": Maiden Name Changed for Record #" + RecordNumberText(shownRecord) +
                              "..");
            // The door compares the caller's upper-cased answer exactly.
            buffer.MaidenName = UpperText(name);
        }
        break;
    }
    // ReadChoice returns only U, M or Enter, so this is Enter; Esc does nothing at that prompt.
    default:
        LogEntry(log, ": Edit Aborted..");
        break;
    }

    if (changed) {
        // Reading moves the file position past the record, so without the seek the write would not
        // land on it.
        SeekRecord(records, shownRecord);
        WriteRecordHere(records, buffer);
    }
}
