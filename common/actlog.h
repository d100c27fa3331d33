// The SysOp's activity log: header block, session line, entry lines, closing
// rule. Any write failure ends the program with a run-time error.
#pragma once

#include <string>

#include "platform/text_files.h"

struct ActivityLog {
    TextFile File;
};

// Opens for appending, creating the file when it is missing; an empty file
// gets the header block. Other runs may write the same log at once: each
// line goes in whole, after theirs.
void OpenActivityLog(ActivityLog& log, const std::string& fileName, const std::string& title);
void LogLine(ActivityLog& log, const std::string& text);
// A name that came from outside (a caller's name), fit for a log line: each
// control byte is "?", so that a SysOp who types the log out runs no escape
// sequence of the caller's.
std::string LogSafeName(const std::string& name);
// "-=> " + DateStamp.
void LogSessionLine(ActivityLog& log);
// TimeStamp immediately followed by the message (which starts with ": ").
void LogEntry(ActivityLog& log, const std::string& message);
// 78 characters of code 196.
void LogClosingRule(ActivityLog& log);
void CloseActivityLog(ActivityLog& log);

extern const char* const DoorLogTitle;    // "DRAV.LOG * Activity log for Dravgate"
extern const char* const EditorLogTitle;  // "DRAVEDIT.LOG * Activity log for DRAV.DAT Editing Utility"
