// The SysOp's activity log.
#include "common/actlog.h"

#include "platform/clock.h"
#include "platform/interfaces.h"
#include "platform/text.h"

const char* const DoorLogTitle = "DRAV.LOG * Activity log for Dravgate";
const char* const EditorLogTitle = "DRAVEDIT.LOG * Activity log for DRAV.DAT Editing Utility";

namespace {

constexpr int LogWidth = 78;

std::string HeaderRule() { return Replicate("-*", LogWidth / 2); }

std::string ClosingRule() { return Replicate("\xC4", LogWidth); }

}  // namespace

void OpenActivityLog(ActivityLog& log, const std::string& fileName, const std::string& title)
{
    // Always appended to, never emptied: the logs are shared by every node,
    // and a node that creates one writes while others open it.
    int error = TextOpenAppendOrCreate(log.File, fileName);
    if (error != 0)
        Host->RunTimeError(error);
    // The header goes only into an empty file, by one node alone.
    std::string header;
    for (const std::string& line :
         {HeaderRule(), CentreText(title, LogWidth),
          CentreText("This log newly created on: " + DateStamp() + " at " + TimeStamp() + "..",
                     LogWidth),
          HeaderRule(), ClosingRule()})
        header += line + "\r\n";
    TextWriteIfEmpty(log.File, header);
}

void LogLine(ActivityLog& log, const std::string& text) { TextWriteLine(log.File, text); }

std::string LogSafeName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return safe;
}

void LogSessionLine(ActivityLog& log) { LogLine(log, "-=> " + DateStamp()); }

void LogEntry(ActivityLog& log, const std::string& message) { LogLine(log, TimeStamp() + message); }

void LogClosingRule(ActivityLog& log) { LogLine(log, ClosingRule()); }

void CloseActivityLog(ActivityLog& log) { TextClose(log.File); }
