#include "platform/terminfo_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {

// The system's own places, in the library's order, and the one an empty
// entry of $TERMINFO_DIRS stands for (this system's library, as built by
// Debian, lists these).
const char* const SystemPlaces[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
constexpr const char* DefaultPlace = "/etc/terminfo";

// The library refuses a longer name outright.
constexpr size_t MaxNameLength = 512;

constexpr int LegacyMagic = 0432;    // numbers of 16 bits
constexpr int WideMagic = 01036;     // numbers of 32 bits

std::optional<std::string> Variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

int Short(std::string_view bytes, size_t at)
{
    auto b = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[at + i])); };
    return static_cast<int16_t>(static_cast<uint16_t>(b(0) | (b(1) << 8)));
}

int Long(std::string_view bytes, size_t at)
{
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])); };
    return static_cast<int32_t>(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
}

int IndexOf(NCURSES_CONST char* const* names, const char* name)
{
    for (int i = 0; names[i]; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

// The library takes the names it looks up as file names in one folder.
bool UsableName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.size() <= MaxNameLength &&
           name.find_first_of("/:") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool ShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// The whole file, if it is a regular file no larger than a description may
// be. An open that cannot wait: a FIFO planted under the name must not hold
// the program here (the library is left to meet it as it does today).
bool ReadWhole(int fd, std::string& bytes)
{
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(TerminfoMaxSize))
        return false;
    bytes.clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > TerminfoMaxSize)
            return false;
    }
}

} // namespace

TerminfoEnvironment CurrentTerminfoEnvironment()
{
    TerminfoEnvironment e;
    e.VariablesHonoured = getauxval(AT_SECURE) == 0 && getuid() == geteuid() && getgid() == getegid();
    e.Terminfo = Variable("TERMINFO");
    e.Home = Variable("HOME");
    e.Dirs = Variable("TERMINFO_DIRS");
    return e;
}

std::vector<std::string> TerminfoPlaces(const TerminfoEnvironment& environment)
{
    std::vector<std::string> places;
    if (environment.VariablesHonoured) {
        if (environment.Terminfo) {
            const std::string& t = *environment.Terminfo;
            if (t.starts_with("hex:") || t.starts_with("b64:"))
                return {};
            places.push_back(t);
        }
        if (environment.Home)
            places.push_back(*environment.Home + "/.terminfo");
        if (environment.Dirs) {
            std::string_view rest = *environment.Dirs;
            for (;;) {
                size_t colon = rest.find(':');
                std::string_view dir = rest.substr(0, colon);
                places.emplace_back(dir.empty() ? std::string_view(DefaultPlace) : dir);
                if (colon == std::string_view::npos)
                    break;
                rest.remove_prefix(colon + 1);
            }
        }
    }
    for (const char* p : SystemPlaces)
        places.emplace_back(p);
    return places;
}

bool ParseTerminfo(std::string_view bytes, std::string_view name, TerminfoDescription& out)
{
    constexpr size_t HeaderSize = 12;
    if (bytes.size() < HeaderSize)
        return false;
    int magic = Short(bytes, 0) & 0xFFFF;
    size_t numberSize = magic == LegacyMagic ? 2 : (magic == WideMagic ? 4 : 0);
    if (numberSize == 0)
        return false;
    int nameSize = Short(bytes, 2), boolCount = Short(bytes, 4), numberCount = Short(bytes, 6),
        stringCount = Short(bytes, 8), tableSize = Short(bytes, 10);
    if (nameSize <= 0 || boolCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0)
        return false;
    size_t at = HeaderSize;
    std::string_view names = bytes.substr(at, static_cast<size_t>(nameSize));
    if (names.size() != static_cast<size_t>(nameSize) || names.find('\0') == std::string_view::npos)
        return false;
    names = names.substr(0, names.find('\0'));
    size_t flagsAt = at + static_cast<size_t>(nameSize);
    at += static_cast<size_t>(nameSize) + static_cast<size_t>(boolCount);
    at += at % 2;  // the numbers start on an even offset
    size_t numbersAt = at;
    at += static_cast<size_t>(numberCount) * numberSize + static_cast<size_t>(stringCount) * 2 +
          static_cast<size_t>(tableSize);
    if (at > bytes.size())
        return false;

    // The library loads a description only under one of its names.
    bool answers = false;
    for (size_t from = 0; from <= names.size() && !answers;) {
        size_t bar = names.find('|', from);
        if (bar == std::string_view::npos)
            bar = names.size();
        answers = names.substr(from, bar - from) == name;
        from = bar + 1;
    }
    if (!answers)
        return false;
    // The library turns a generic type down for a screen unless it finds it
    // usable after all: left to its judgement.
    int generic = IndexOf(boolnames, "gn");
    if (generic >= 0 && generic < boolCount && bytes[flagsAt + static_cast<size_t>(generic)] == 1)
        return false;

    auto number = [&](const char* capability) {
        int i = IndexOf(numnames, capability);
        if (i < 0 || i >= numberCount)
            return -1;
        size_t place = numbersAt + static_cast<size_t>(i) * numberSize;
        int value = numberSize == 2 ? Short(bytes, place) : Long(bytes, place);
        return value < 0 ? -1 : value;  // absent or cancelled
    };
    out.Colours = number("colors");
    out.Pairs = number("pairs");
    out.Bytes.assign(bytes);
    return true;
}

bool ReadTerminfo(std::string_view name, const TerminfoEnvironment& environment, TerminfoDescription& out)
{
    if (!UsableName(name))
        return false;
    for (const std::string& place : TerminfoPlaces(environment)) {
        struct stat st{};
        if (place.empty() || stat(place.c_str(), &st) != 0)
            continue;  // a place that is not there is passed over
        if (!S_ISDIR(st.st_mode))
            return false;
        std::string path = place + "/" + name.front() + "/" + std::string(name);
        int fd;
        do
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // Not there or not ours to read: the library goes on to the next
            // place. Short of descriptors, the file may well be there.
            if (ShortOfResources(errno))
                return false;
            continue;
        }
        std::string bytes;
        bool read = ReadWhole(fd, bytes);
        close(fd);
        if (!read || !ParseTerminfo(bytes, name, out))
            return false;
        out.Path = std::move(path);
        return true;
    }
    return false;
}

std::string TerminfoHex(std::string_view bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string text = "hex:";
    text.reserve(4 + bytes.size() * 2);
    for (char c : bytes) {
        auto b = static_cast<uint8_t>(c);
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
    }
    return text;
}
