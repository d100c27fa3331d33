// The SysOp's activity log.
#include "common/actlog.h"

#include "common/textutil.h"
#include "platform/interfaces.h"

const char* const DoorLogTitle = "DRAV.LOG * Activity log for Dravgate";
const char* const EditorLogTitle = "DRAVEDIT.LOG * Activity log for DRAV.DAT Editing Utility";

namespace {

constexpr int LogWidth = 78;

std::string HeaderRule() { return Replicate("-*", LogWidth / 2); }

std::string ClosingRule() { return Replicate("\xC4", LogWidth); }

}  // namespace

void OpenActivityLog(ActivityLog& log, const std::string& fileName, const std::string& title)
{
    TextFile probe;
    if (TextOpenRead(probe, fileName) == 0) {
        TextClose(probe);
        int error = TextOpenAppend(log.File, fileName);
        if (error != 0)
            Host->RunTimeError(error);
        return;
    }
    TextClose(probe);
    int error = TextCreate(log.File, fileName);
    if (error != 0)
        Host->RunTimeError(error);
    LogLine(log, HeaderRule());
    LogLine(log, CentreText(title, LogWidth));
    LogLine(log, CentreText("This log newly created on: " + DateStamp() + " at " + TimeStamp() + "..",
                            LogWidth));
    LogLine(log, HeaderRule());
    LogLine(log, ClosingRule());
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
