// The two other drop files that every BBS on Linux can write: DOOR.SYS (the
// GAP format, in its 52-line form and its 31-line original) and WWIV's
// CHAIN.TXT. Fields as the DORINFO and DOOR32.SYS readers keep them, with
// the same cuts; a line the file lacks is the empty text.
#include <string>

#include "doordriver/dropfile.h"
#include "doordriver/session.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace {

constexpr int DoorSysLines = 52;
constexpr int ChainLines = 23;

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
    s.UserLocation = ProperCase(CutText(lines[10], 30));
    s.SecurityLevel = TextNumber(lines[14]);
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
    s.SecurityLevel = TextNumber(lines[10]);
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
