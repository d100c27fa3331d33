// The readers of the drop files that BBS software on Linux writes:
// DORINFO*.DEF, DOOR32.SYS, DOOR.SYS (the GAP format, in its 52-line form
// and its 31-line original) and WWIV's CHAIN.TXT. Each keeps the same
// fields with the same cuts; a line the file lacks is the empty text.
#include "doordriver/dropformats.h"

#include <limits>
#include <string>

#include "doordriver/session.h"
#include "platform/interfaces.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/text_files.h"

namespace {

constexpr int DorinfoLines = 12;
constexpr int Door32Lines = 11;
constexpr int DoorSysLines = 52;
constexpr int ChainLines = 23;

// First name and last name joined by one space.
std::string JoinName(const std::string& first, const std::string& last)
{
    return last.empty() ? first : first + " " + last;
}

int32_t SecondsOf(const std::string& minutesLine)
{
    return SecondsOfMinutes(TextNumber(minutesLine));
}

// True when the text reads as a number at all, 0 included; TextNumber gives
// 0 for both a zero and a text that is not a number.
bool IsNumber(const std::string& text)
{
    if (TextNumber(text) != 0)
        return true;
    size_t i = text.find_first_not_of(' ');
    if (i != std::string::npos && (text[i] == '+' || text[i] == '-'))
        ++i;
    return i != std::string::npos && i < text.size() &&
           text.find_first_not_of('0', i) == std::string::npos;
}

// "38400", or "38400 BAUD" as some write it: what stands before a blank.
int32_t SpeedOf(const std::string& line) { return TextNumber(line.substr(0, line.find(' '))); }

}  // namespace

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

void ReadDorinfoFile(const std::string& fileName)
{
    std::string lines[DorinfoLines];
    if (!ReadDropLines(fileName, lines, DorinfoLines))
        return;

    DoorSessionRecord& s = DoorSession;
    s.BbsName = ProperCase(CutText(lines[0], 35));
    s.SysOpName = ProperCase(CutText(JoinName(lines[1], lines[2]), 35));
    // "COM2": only the digit after COM counts.
    s.ComPort = TextNumber(lines[3].size() >= 4 ? lines[3].substr(3, 1) : std::string());
    // "2400 N81" or "38400 BAUD,N,8,1": the settings after the speed go.
    std::string speed = lines[4];
    speed = speed.substr(0, speed.find(' '));
    s.BaudRate = TextNumber(speed);
    // No alias in this format: the name stands for both.
    SetCallerNames(JoinName(lines[6], lines[7]), "");
    // Line 9 (the caller's town) and line 11 (the security level) are not
    // needed.
    s.GraphicsMode = static_cast<uint8_t>(TextNumber(lines[9]));
    s.SecondsLeft = SecondsOf(lines[11]);
}

void ReadDoor32File(const std::string& fileName)
{
    std::string lines[Door32Lines];
    if (!ReadDropLines(fileName, lines, Door32Lines))
        return;

    // Line 5 (the user's record number), line 8 (the security level) and
    // line 11 (the node) are not needed.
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
    // The real name on line 6, the alias on line 7.
    SetCallerNames(lines[5], lines[6]);
    // WWIV writes the time left in seconds where the format has minutes.
    const bool wwiv = UpperCase(lines[3]).rfind("WWIV", 0) == 0;
    s.SecondsLeft = wwiv ? TextNumber(lines[8]) : SecondsOf(lines[8]);
    uint8_t emulation = static_cast<uint8_t>(TextNumber(lines[9]));
    // 4 is "as much as the terminal can": ANSI is the most this door sends.
    if (emulation == 4)
        emulation = GraphicsAnsi;
    s.GraphicsMode = emulation;
}

void ReadDoorSysFile(const std::string& fileName)
{
    std::string lines[DoorSysLines];
    if (!ReadDropLines(fileName, lines, DoorSysLines))
        return;

    DoorSessionRecord& s = DoorSession;
    // "COM1:", "COM1" or "COM0:" for a local logon: the number after COM.
    std::string port = lines[0];
    if (!port.empty() && port.back() == ':')
        port.pop_back();
    s.ComPort = TextNumber(port.size() > 3 ? port.substr(3) : std::string());
    s.BaudRate = SpeedOf(lines[1]);
    // The real name on line 10, the alias on line 36 (the 52-line form).
    SetCallerNames(lines[9], lines[35]);
    // Seconds are the finer count; the minutes stand in when a BBS leaves
    // the seconds out.
    s.SecondsLeft =
        IsNumber(lines[17]) ? TextNumber(lines[17]) : SecondsOfMinutes(TextNumber(lines[18]));
    const std::string graphics = UpperCase(lines[19]);
    s.GraphicsMode = graphics == "GR" ? GraphicsAnsi : GraphicsPlain;
    if (!lines[34].empty())
        s.SysOpName = ProperCase(CutText(lines[34], 35));
}

void ReadChainFile(const std::string& fileName)
{
    std::string lines[ChainLines];
    if (!ReadDropLines(fileName, lines, ChainLines))
        return;

    DoorSessionRecord& s = DoorSession;
    s.ComPort = 1;
    // The handle on line 2, the real name on line 3.
    SetCallerNames(lines[2], lines[1]);
    s.GraphicsMode = TextNumber(lines[13]) == 1 ? GraphicsAnsi : GraphicsPlain;
    // "     600.00": whole seconds, the fraction dropped.
    s.SecondsLeft = TextNumber(lines[15].substr(0, lines[15].find('.')));
    if (TextNumber(lines[14]) != 1) {
        s.BaudRate = 0;
    } else {
        // The remote flag, not the speed, says whether a caller is on the
        // line, as for DOOR32.SYS.
        s.BaudRate = SpeedOf(lines[19]);
        if (s.BaudRate <= 0)
            s.BaudRate = NominalSpeed;
    }
    s.BbsName = ProperCase(CutText(lines[21], 35));
    if (!lines[22].empty())
        s.SysOpName = ProperCase(CutText(lines[22], 35));
}
