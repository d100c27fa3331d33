// drav --check: what the door makes of the drop file and the line it was
// given, for a SysOp setting up a door entry. Nothing is asked, logged or
// enrolled; the report goes where the caller's session would.
#include <string>
#include <vector>

#include "common/actlog.h"
#include "common/records.h"
#include "door/door.h"
#include "doordriver/dropfile.h"
#include "doordriver/session.h"
#include "platform/dos_names.h"
#include "platform/trusted_open.h"
#include "platform/interfaces.h"

namespace {

const char* GraphicsName(uint8_t mode)
{
    switch (mode) {
    case GraphicsPlain: return "plain text";
    case GraphicsAnsi: return "ANSI";
    case GraphicsAvatar: return "AVATAR";
    case GraphicsRip: return "RIP (sent as ANSI)";
    default: return "plain text (an unknown mode)";
    }
}

std::string FileState(const char* name, const char* whenMissing)
{
    const int status = FileOpenError(name);
    if (status == 0)
        return "there, and trusted";
    if (status == DosFileNotFound)
        return std::string("not there: ") + whenMissing;
    return "refused (run-time error " + std::to_string(status) +
           "): another user's, a second name of a file, or not writable";
}

// On record or not; never the answer.
std::string OnRecord(const std::string& name)
{
    if (FileOpenError("DRAV.DAT") != 0 || FileSizeOf("DRAV.DAT") < UserRecordSize)
        return "no: the caller would enrol a maiden name";
    RecordFile records;
    OpenRecordsFile(records, "DRAV.DAT");
    UserRecord buffer;
    const bool found = FindCaller(records, name, buffer);
    const int64_t count = CountRecords(records);
    CloseRecordsFile(records);
    return std::string(found ? "yes: the caller would be asked for the maiden name"
                             : "no: the caller would enrol a maiden name") +
           " (records in the file: " + std::to_string(count > 0 ? count - 1 : 0) + ")";
}

// Says it on the line the session would use, or on standard output.
[[noreturn]] void Report(const std::vector<std::string>& lines, bool onLine)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    if (onLine && Link->Initialise(0) == FossilSignature) {
        for (char c : text)
            Link->Transmit(0, static_cast<uint8_t>(c));
        Link->FlushOutput(0);
        Link->Deinitialise(0);
    } else {
        Host->WriteStandardOutput(text);
    }
    // A check lets nobody in.
    ExitProgram(ExitNotVerified);
}

} // namespace

void RunCheck(DoorState& state, const std::vector<std::string>& arguments)
{
    std::vector<std::string> lines = {"DRAV.EXE --check: what the door makes of this run.",
                                      "Nothing is asked, logged or enrolled."};
    if (arguments.size() > 1) {
        lines.push_back("Arguments:    too many: the door would show its usage screen.");
        Report(lines, Link->StandardInputIsLine());
    }
    const DropFileFound found = FindDropFile(state, arguments);
    if (found.Name.empty()) {
        lines.push_back("Drop file:    none found: the door would show its not-found screen.");
        Report(lines, Link->StandardInputIsLine());
    }
    lines.push_back("Drop file:    " + LogSafeName(found.Name) + ", " + found.How);
    if (found.Status != 0) {
        lines.push_back("              refused: the door would stop with run-time error " +
                        std::to_string(found.Status) + " (another user's file, a second name"
                        " of a file, or one it may not read)");
        Report(lines, Link->StandardInputIsLine());
    }
    const DropFileKind kind = DropFileKindOf(found.Name);
    if (kind == DropFileKind::Unknown) {
        lines.push_back("              not a drop file the door reads (" + std::string(DropFileNames) + ")");
        Report(lines, Link->StandardInputIsLine());
    }
    ReadDropFileNamed(found.Name);
    const DoorSessionRecord& s = DoorSession;
    const bool named = s.UserName.find_first_not_of(' ') != std::string::npos;
    lines.push_back("Caller:       " + (named ? LogSafeName(s.UserName) + " (looked up under this name)"
                                            : std::string("no name: the door would show its not-found screen")));
    lines.push_back("Graphics:     " + std::string(GraphicsName(s.GraphicsMode)));
    lines.push_back("Time left:    " + std::to_string(s.SecondsLeft / 60) + " minutes " +
                    std::to_string(s.SecondsLeft % 60) + " seconds");

    // The line as the session would choose it.
    bool line = false;
    std::string lineText;
    if (state.LocalRequested) {
        lineText = "none: --local, the SysOp's own session at this terminal";
    } else if (s.HandedOverLine >= 3 && Link->UseHandedOverLine(s.HandedOverLine)) {
        line = true;
        lineText = "descriptor " + std::to_string(s.HandedOverLine) + ", the drop file's socket: " +
                   Link->DescribeDescriptor(s.HandedOverLine);
    } else if (Link->StandardInputIsLine()) {
        line = true;
        lineText = "standard input, " + Link->DescribeDescriptor(0) + ";\r\n              standard output, " +
                   Link->DescribeDescriptor(1);
    } else {
        lineText = "none: standard input is\r\n              " + Link->DescribeDescriptor(0) +
                   (s.HandedOverLine >= 0 ? ";\r\n              the drop file's descriptor " +
                                                std::to_string(s.HandedOverLine) + " is " +
                                                Link->DescribeDescriptor(s.HandedOverLine)
                                          : std::string());
    }
    std::string session;
    if (state.LocalRequested)
        session = "local, as --local asks: the SysOp's screen and keyboard";
    else if (!line)
        session = "none: no line, the door would end with exit status 1";
    else if (s.BaudRate <= 0)
        session = "remote at 38400: the drop file says local, but the door's line\r\n"
                  "              is the caller's";
    else
        session = "remote at " + std::to_string(s.BaudRate);
    lines.push_back("Session:      " + session);
    lines.push_back("Line:         " + lineText);
    if (View)
        lines.push_back("Local screen: " + View->DescribeLocalScreen());
    lines.push_back("Directory:    " + CurrentDirectoryPath() + " (the door's files are here)");
    lines.push_back("DRAV.DAT:     " + FileState("DRAV.DAT", "made at the first enrolment"));
    lines.push_back("DRAV.LOG:     " + FileState("DRAV.LOG", "made at the first run"));
    const bool screen = ReadableFileStatus("DRAVOPEN.ANS") == 0 || ReadableFileStatus("DRAVOPEN.ASC") == 0;
    lines.push_back(std::string("Opening:      ") +
                    (!screen ? "no DRAVOPEN.ANS or DRAVOPEN.ASC the door may read"
                             : found.FromArgument ? "shown first"
                                                  : "not shown: the drop file was not found through the argument"));
    if (named)
        lines.push_back("On record:    " + OnRecord(s.UserName));
    Report(lines, line);
}
