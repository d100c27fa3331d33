// The terminal's description file, found where the terminal library finds it
// and read for its numbers in both of the compiled forms; what cannot be read
// as the library reads it is left to the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/terminfo_file.h"
#include "tests/fakes/fakes.h"

namespace {

// Descriptions compiled by the system's own compiler into the folder.
void Compile(const std::string& folder, const std::string& source)
{
    std::string file = folder + "/source.ti";
    std::ofstream(file) << source;
    std::string command = "tic -x -o '" + folder + "' '" + file + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << source;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

int Magic(const std::string& bytes)
{
    return bytes.size() < 2 ? 0 : (static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
}

TerminfoEnvironment Only(const std::string& terminfo)
{
    TerminfoEnvironment e;
    e.Terminfo = terminfo;
    return e;
}

struct ParseCase {
    const char* Name;  // the file under the folder's "d"
    int Magic;         // 0: not a description the library takes
    int Colours, Pairs;
};

TEST(TerminfoFileTest, ReadsTheNumbersOfEachForm)
{
    ScratchDirectory dir;
    Compile(dir.Path,
            "dravtest-sixteen|sixteen colours,\n"
            "\tam, cols#80, lines#24, colors#16, pairs#256,\n"
            "\tsetaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, clear=\\E[H\\E[J,\n"
            "dravtest-wide|many colours,\n"
            "\tcolors#256, pairs#65536, use=dravtest-sixteen,\n"
            "dravtest-mono|no colours,\n"
            "\tam, cols#80, lines#24, bold=\\E[1m, clear=\\E[H\\E[J,\n"
            "dravtest-eight|dravtest-alias|eight colours,\n"
            "\tcolors#8, pairs#64, use=dravtest-mono,\n"
            "dravtest-generic|a generic type,\n"
            "\tgn, cols#80, colors#8,\n");
    std::string folder = dir.Path + "/d/";
    std::string wide = Slurp(folder + "dravtest-wide");
    Put(folder + "dravtest-cut", wide.substr(0, wide.size() / 2));
    Put(folder + "dravtest-header", wide.substr(0, 10));
    Put(folder + "dravtest-garbage", "not a compiled description at all\n");
    // A description under a name that is none of its own: the library would
    // not take its bytes for that name.
    Put(folder + "dravtest-renamed", Slurp(folder + "dravtest-sixteen"));
    Put(folder + "dravtest-big", std::string(TerminfoMaxSize + 1, '\0'));

    const ParseCase cases[] = {
        {"dravtest-sixteen", 0432, 16, 256},
        {"dravtest-wide", 01036, 256, 65536},
        {"dravtest-mono", 0432, -1, -1},
        {"dravtest-alias", 0432, 8, 64},
        {"dravtest-generic", 0, 0, 0},
        {"dravtest-missing", 0, 0, 0},
        {"dravtest-cut", 0, 0, 0},
        {"dravtest-header", 0, 0, 0},
        {"dravtest-garbage", 0, 0, 0},
        {"dravtest-renamed", 0, 0, 0},
        {"dravtest-big", 0, 0, 0},
    };
    for (const ParseCase& c : cases) {
        TerminfoDescription found;
        bool read = ReadTerminfo(c.Name, Only(dir.Path), found);
        ASSERT_EQ(read, c.Magic != 0) << c.Name;
        if (!read)
            continue;
        EXPECT_EQ(Magic(found.Bytes), c.Magic) << c.Name;  // both forms are covered
        EXPECT_EQ(found.Path, folder + c.Name);
        EXPECT_EQ(found.Colours, c.Colours) << c.Name;
        EXPECT_EQ(found.Pairs, c.Pairs) << c.Name;
        EXPECT_EQ(found.Bytes, Slurp(found.Path)) << c.Name;

        // The library takes the bytes back through TERMINFO and finds the
        // same numbers in them.
        setenv("TERMINFO", TerminfoHex(found.Bytes).c_str(), 1);
        int error = 0;
        ASSERT_EQ(setupterm(c.Name, STDERR_FILENO, &error), OK) << c.Name;
        unsetenv("TERMINFO");
        EXPECT_EQ(tigetnum(const_cast<char*>("colors")), c.Colours) << c.Name;
        EXPECT_EQ(tigetnum(const_cast<char*>("pairs")), c.Pairs) << c.Name;
        del_curterm(cur_term);
    }
}

struct SearchCase {
    const char* What;
    TerminfoEnvironment Environment;
    const char* Found;  // the place it is read from; null: left to the library
};

TEST(TerminfoFileTest, IsFoundWhereTheLibraryLooksFirst)
{
    ScratchDirectory dir;
    auto place = [&dir](const std::string& name) { return dir.Path + "/" + name; };
    // The same name in each place, told apart by its colours.
    const char* places[] = {"terminfo", "home/.terminfo", "first", "second", "empty/.terminfo"};
    int colours = 10;
    for (const char* p : places) {
        std::string folder = place(p);
        std::filesystem::create_directories(folder);
        if (std::string(p) == "empty/.terminfo")
            continue;
        Compile(folder, "dravtest-order|order,\n\tcolors#" + std::to_string(colours++) + ",\n");
    }
    std::filesystem::create_directories(place("nothing"));
    Put(place("file"), "");
    std::string dirs = place("first") + ":" + place("second");
    auto environment = [&](std::optional<std::string> terminfo, std::optional<std::string> home,
                           std::optional<std::string> list, bool honoured = true) {
        TerminfoEnvironment e;
        e.Terminfo = std::move(terminfo);
        e.Home = std::move(home);
        e.Dirs = std::move(list);
        e.VariablesHonoured = honoured;
        return e;
    };
    const SearchCase cases[] = {
        {"TERMINFO first", environment(place("terminfo"), place("home"), dirs), "terminfo"},
        {"then HOME", environment(std::nullopt, place("home"), dirs), "home/.terminfo"},
        {"TERMINFO without it", environment(place("nothing"), place("home"), dirs), "home/.terminfo"},
        {"TERMINFO not there", environment(place("gone"), place("home"), dirs), "home/.terminfo"},
        {"then the list in order", environment(std::nullopt, place("empty"), dirs), "first"},
        {"the list's later places",
         environment(std::nullopt, std::nullopt, place("nothing") + "::" + place("second")), "second"},
        {"nowhere", environment(std::nullopt, place("empty"), place("nothing")), nullptr},
        {"variables not honoured", environment(place("terminfo"), place("home"), dirs, false), nullptr},
        {"a place that is a file", environment(place("file"), place("home"), dirs), nullptr},
        {"a description in TERMINFO", environment("hex:00", place("home"), dirs), nullptr},
    };
    for (const SearchCase& c : cases) {
        TerminfoDescription found;
        bool read = ReadTerminfo("dravtest-order", c.Environment, found);
        ASSERT_EQ(read, c.Found != nullptr) << c.What;
        if (read) {
            EXPECT_EQ(found.Path, place(c.Found) + "/d/dravtest-order") << c.What;
        }
    }
    // An empty entry of the list is the system's default place, and the
    // system's own places follow the variables'.
    EXPECT_EQ(TerminfoPlaces(environment("t", "h", "a::b")),
              (std::vector<std::string>{"t", "h/.terminfo", "a", "/etc/terminfo", "b", "/etc/terminfo",
                                        "/lib/terminfo", "/usr/share/terminfo"}));
    for (const char* name : {"", ".", "..", "a/b", "a:b"}) {
        TerminfoDescription found;
        EXPECT_FALSE(ReadTerminfo(name, environment(place("terminfo"), std::nullopt, std::nullopt), found))
            << name;
    }
}

} // namespace
