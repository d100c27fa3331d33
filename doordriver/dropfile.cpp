#include "doordriver/dropfile.h"

#include <limits>

#include "doordriver/session.h"
#include "platform/files.h"

namespace {

// First name and last name joined by one space, cut, then proper-cased.
std::string JoinName(const std::string& first, const std::string& last)
{
    std::string name = CutText(first, 35);
    if (!last.empty())
        name = CutText(name + " " + last, 35);
    return ProperCase(name);
}

}  // namespace

void ReadDropFile(const std::string& path)
{
    TextFile file;
    if (TextOpenRead(file, path + "DORINFO1.DEF") != 0) {
        DoorSession.StatusCode = StatusFileNotOpened;
        return;
    }
    std::string lines[12];
    for (std::string& line : lines)
        line = TextReadLine(file);
    TextClose(file);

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
    // Kept inside int32; anything this large is cut to the session maximum
    // when the session opens.
    const int64_t seconds = int64_t{TextNumber(lines[11])} * 60;
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    constexpr int64_t least = std::numeric_limits<int32_t>::min();
    s.SecondsLeft = static_cast<int32_t>(seconds > most ? most : seconds < least ? least : seconds);
}
