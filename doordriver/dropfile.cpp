// Which drop file a name is, and reading it in its format; a DOOR32.SYS
// beside it for the caller's socket.
#include "doordriver/dropfile.h"

#include "doordriver/session.h"
#include "platform/interfaces.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/text_files.h"

namespace {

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
