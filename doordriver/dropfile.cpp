#include "doordriver/dropfile.h"

#include <limits>

#include "doordriver/session.h"
#include "platform/files.h"
#include "platform/interfaces.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace {

constexpr int DorinfoLines = 12;
constexpr int Door32Lines = 11;

// First name and last name joined by one space, cut, then proper-cased.
std::string JoinName(const std::string& first, const std::string& last)
{
    std::string name = CutText(first, 35);
    if (!last.empty())
        name = CutText(name + " " + last, 35);
    return ProperCase(name);
}

bool ReadLines(const std::string& fileName, std::string* lines, int count)
{
    return ReadDropLines(fileName, lines, count);
}

int32_t SecondsOf(const std::string& minutesLine)
{
    return SecondsOfMinutes(TextNumber(minutesLine));
}

// The last part of a DOS or POSIX name, in capitals.
std::string LastPartUpper(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of("\\/");
    std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    for (char& c : last)
        c = AsciiUpper(c);
    return last;
}

}  // namespace

const char* const DropFileNames = "DORINFO*.DEF, DOOR32.SYS, DOOR.SYS, CHAIN.TXT";

bool ReadDropLines(const std::string& fileName, std::string* lines, int count)
{
    TextFile file;
    if (TextOpenRead(file, fileName) != 0) {
        DoorSession.StatusCode = StatusFileNotOpened;
        return false;
    }
    for (int i = 0; i < count; ++i)
        lines[i] = TextReadLine(file);
    TextClose(file);
    return true;
}

int32_t SecondsOfMinutes(int32_t minutes)
{
    const int64_t seconds = int64_t{minutes} * 60;
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    constexpr int64_t least = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(seconds > most ? most : seconds < least ? least : seconds);
}

void SetCallerNames(const std::string& realName, const std::string& alias)
{
    DoorSession.UserName = ProperCase(CutText(realName.empty() ? alias : realName, 35));
    DoorSession.UserAlias = alias.empty() ? DoorSession.UserName : CutText(alias, 35);
}

void ReadDropFile(const std::string& path) { ReadDorinfoFile(path + "DORINFO1.DEF"); }

DropFileKind DropFileKindOf(const std::string& fileName)
{
    const std::string last = LastPartUpper(fileName);
    if (last == "DOOR32.SYS")
        return DropFileKind::Door32;
    if (last == "DOOR.SYS")
        return DropFileKind::DoorSys;
    if (last == "CHAIN.TXT")
        return DropFileKind::Chain;
    // DORINFO1.DEF, and DORINFO2.DEF and so on for the other nodes.
    if (last.size() >= 11 && last.compare(0, 7, "DORINFO") == 0 &&
        last.compare(last.size() - 4, 4, ".DEF") == 0)
        return DropFileKind::Dorinfo;
    return DropFileKind::Unknown;
}

int32_t SiblingDoor32Handle(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of("\\/");
    const std::string door32 =
        (slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1)) + "DOOR32.SYS";
    TextFile file;
    if (TextOpenRead(file, door32) != 0)
        return -1;
    const int32_t commType = TextNumber(TextReadLine(file));
    const int32_t handle = TextNumber(TextReadLine(file));
    TextClose(file);
    return (commType == 0 || commType == 2) && handle >= 3 ? handle : -1;
}

void ReadDropFileNamed(const std::string& fileName)
{
    const DropFileKind kind = DropFileKindOf(fileName);
    switch (kind) {
    case DropFileKind::Dorinfo:
        ReadDorinfoFile(fileName);
        break;
    case DropFileKind::Door32:
        ReadDoor32File(fileName);
        break;
    case DropFileKind::DoorSys:
        ReadDoorSysFile(fileName);
        break;
    case DropFileKind::Chain:
        ReadChainFile(fileName);
        break;
    case DropFileKind::Unknown:
        DoorSession.StatusCode = StatusFileNotOpened;
        return;
    }
    // WWIV writes every drop file for every run and, in its socket mode,
    // leaves the caller's socket at the descriptor its DOOR32.SYS names,
    // with nothing on standard input: the other files' caller is there.
    if (kind != DropFileKind::Door32 && DoorSession.HandedOverLine < 0 &&
        !Link->StandardInputIsLine())
        DoorSession.HandedOverLine = SiblingDoor32Handle(fileName);
}

void ReadDorinfoFile(const std::string& fileName)
{
    std::string lines[DorinfoLines];
    if (!ReadDropLines(fileName, lines, DorinfoLines))
        return;

    DoorSessionRecord& s = DoorSession;
    s.BbsName = ProperCase(CutText(lines[0], 35));
    s.SysOpName = JoinName(lines[1], lines[2]);
    // "COM2": only the digit after COM counts.
    s.ComPort = TextNumber(lines[3].size() >= 4 ? lines[3].substr(3, 1) : std::string());
    // "2400 N81" or "38400 BAUD,N,8,1": the settings after the speed go.
    std::string speed = lines[4];
    speed = speed.substr(0, speed.find(' '));
    s.BaudRate = TextNumber(speed);
    s.UserName = JoinName(lines[6], lines[7]);
    s.UserAlias = s.UserName;
    s.UserLocation = ProperCase(CutText(lines[8], 30));
    s.GraphicsMode = static_cast<uint8_t>(TextNumber(lines[9]));
    s.SecurityLevel = TextNumber(lines[10]);
    s.SecondsLeft = SecondsOf(lines[11]);
}

void ReadDoor32File(const std::string& fileName)
{
    std::string lines[Door32Lines];
    if (!ReadLines(fileName, lines, Door32Lines))
        return;

    // Line 5 (the user's record number) and line 11 (the node) are not
    // needed.
    DoorSessionRecord& s = DoorSession;
    s.ComPort = 1;
    const int32_t commType = TextNumber(lines[0]);
    const int32_t handle = TextNumber(lines[1]);
    // A local logon is one when the BBS connected a line to standard input
    // or named none; WWIV writes 0 for a telnet caller whose socket it
    // leaves at the handle, with nothing on standard input.
    const bool standardLine = Link->StandardInputIsLine();
    const bool local = commType == 0 && (handle < 3 || standardLine);
    // On a serial line (1) the handle is a port's, nothing this process has;
    // with a line on standard input, a local logon's handle is the BBS's own.
    s.HandedOverLine = commType == 2 || (commType == 0 && !local) ? handle : -1;
    if (local) {
        s.BaudRate = 0;
    } else {
        // The comm type, not the speed, says whether a caller is on the
        // line: a telnet caller whose speed line reads 0 must still be
        // served, so an unusable speed becomes a nominal one.
        s.BaudRate = TextNumber(lines[2]);
        if (s.BaudRate <= 0)
            s.BaudRate = NominalSpeed;
    }
    s.BbsName = ProperCase(CutText(lines[3], 35));
    // Proper-cased as the DORINFO names are, so one caller finds the same
    // record through either file.
    const std::string& realName = lines[5].empty() ? lines[6] : lines[5];
    s.UserName = ProperCase(CutText(realName, 35));
    s.UserAlias = lines[6].empty() ? s.UserName : CutText(lines[6], 35);
    s.SecurityLevel = TextNumber(lines[7]);
    // WWIV writes the time left in seconds where the format has minutes.
    const bool wwiv = UpperCase(lines[3]).rfind("WWIV", 0) == 0;
    s.SecondsLeft = wwiv ? TextNumber(lines[8]) : SecondsOf(lines[8]);
    uint8_t emulation = static_cast<uint8_t>(TextNumber(lines[9]));
    // 4 is "as much as the terminal can": ANSI is the most this door sends.
    if (emulation == 4)
        emulation = GraphicsAnsi;
    s.GraphicsMode = emulation;
}
