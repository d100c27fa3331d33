// Start-up: the command line, where the drop file is found, and the two
// local error screens with their log lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "doordriver/dropfile.h"
#include "doordriver/init.h"
#include "doordriver/session.h"
#include "platform/dos_names.h"
#include "platform/screen.h"
#include "tests/door/door32text.h"
#include "tests/door/doorrun.h"
#include "tests/door/droptexts.h"

namespace {

using StartUp = DoorRun;

// One byte 78 times: the line that closes a run's block of log entries when DRAV aborts by itself.
// Sessions that end at a prompt are expected without it.
const std::string Rule78(78, '\xC4');

// The first vector comes in by value, so the caller's list stays as it was and calls can be
// nested, as the two-run check in NoDropFileAnywhere does.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// No log exists when this test starts, so LogLines() must show the file header first and then the
// entries of this one run.
TEST_F(StartUp, TwoArgumentsShowTheUsageScreenAndLeaveANewLog)
{
    // The count of arguments is what matters here: neither "a" nor "b" names anything that exists.
    // The exit code is the same one the not-found screen gives, so the log has to tell the two
    // apart.
    EXPECT_EQ(Run({"a", "b"}), ExitNotVerified);
    EXPECT_EQ(LogLines(), Concat(LogHeader(), {std::string("-=> ") + Date,
                                               Entry(": Too Many Parameters Passed!"),
                                               Entry(": Displayed Syntax/Usage Screen, DRAV Aborted.."),
                                               Rule78}));
    // The door switches the break check off on this early way out too, not just in a full session.
    EXPECT_FALSE(Fx->Host.BreakCheck);
    EXPECT_EQ(Screen.Bells, 3);
    // The usage screen is local: the door must end without a single call on the caller's link.
    EXPECT_TRUE(Fx->Link.Calls.empty());

    // Title and credit centred in 79 columns, then 80 blue rule characters
    // that fill row 3 exactly, then the syntax lines.
    const std::string title = Centred("DRAV.EXE [*/*] Dravgate for RemoteAccess v2.xx", 79);
    // Centred pads on the left alone. The title has 46 characters, so it gets (79 - 46) / 2 = 16
    // blanks in front, and 18 more fill the row up to column 80.
    EXPECT_EQ(RowText(1), title + std::string(80 - title.size(), ' '));
    const std::string credit = Centred(DoorCredit, 79);
    EXPECT_EQ(RowText(2, 1, static_cast<int>(credit.size())), credit);
    EXPECT_EQ(RowText(3), std::string(80, '\xC4'));
    // The low four bits of an attribute are the foreground, and 1 is blue. ASSERT stops at the
    // first wrong column, which keeps one fault from printing 80 failures.
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(AttrAt(x, 3) & 0x0F, 1) << "column " << x;
    // From here the last argument is the exact length of the expected text, 39 characters in this
    // row, so what follows it in the row is not checked.
    EXPECT_EQ(RowText(4, 1, 39), "Syntax: DRAV.EXE <Path to DORINFO1.DEF>");
    EXPECT_EQ(RowText(5, 1, 10), "        or");
    EXPECT_EQ(RowText(6, 1, 71),
              "        DRAV.EXE <Enter> (ONLY if DORINFO1.DEF is in Current Directory)");
    // Class colours: capitals light grey, small letters white, the full stop
    // light magenta, the space magenta.
    EXPECT_EQ(AttrAt(1, 4), 7);
    // Columns count from 1: column 2 is the "y" of "Syntax:", column 8 the blank after the colon,
    // column 13 the full stop in "DRAV.EXE".
    EXPECT_EQ(AttrAt(2, 4), 15);
    EXPECT_EQ(AttrAt(8, 4), 5);
    EXPECT_EQ(AttrAt(13, 4), 13);
    // The last syntax line stands in row 6, and the cursor must come to rest two rows below it.
    EXPECT_EQ(Screen.CursorY, 8);
}

// A sound drop file, with its own directory as the first argument, must not rescue a command line
// that has one argument too many.
TEST_F(StartUp, TwoArgumentsShowTheUsageScreenEvenWithADropFile)
{
    DropCaller c;
    c.Speed = "0";
    Dir.Write("DORINFO1.DEF", DropFileText(c));
    EXPECT_EQ(Run({Dir.Path, "x"}), ExitNotVerified);
    auto log = LogAfterHeader();
    // Four lines make up the run: the date, the two entries and the closing rule. ASSERT guards
    // the log[1] below from reading past the end.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], Entry(": Too Many Parameters Passed!"));
    // The door has to stop before it makes its data file.
    EXPECT_FALSE(Dir.Exists("DRAV.DAT"));
}

// Both runs write to the one log. The header is expected once, at the top, so a second run must
// notice that the log is already there.
TEST_F(StartUp, NoDropFileAnywhereWritesTheNotFoundEntriesAndASecondRunAppends)
{
    // The lines of one whole run, kept apart from the header so that the second check can expect
    // them twice.
    const std::vector<std::string> run = {std::string("-=> ") + Date, Entry(": No Parameter Passed!"),
                                          Entry(": DORINFO1.DEF Not Found in Current Directory!"),
                                          Entry(": DRAV.EXE Aborted.."), Rule78};
    EXPECT_EQ(Run(), ExitNotVerified);
    EXPECT_EQ(LogLines(), Concat(LogHeader(), run));
    EXPECT_EQ(Screen.Bells, 3);
    EXPECT_EQ(RowText(1, 1, static_cast<int>(std::string(DoorAuthorCredit).size())), DoorAuthorCredit);
    EXPECT_EQ(RowText(2), std::string(80, '\xC4'));
    // Light blue here, where the rule of the usage screen is plain blue (1).
    EXPECT_EQ(AttrAt(1, 2), 9);
    EXPECT_EQ(RowText(3), std::string(80, ' '));  // the line end after a full row
    EXPECT_EQ(RowText(4, 1, 50), "File: DORINFO1.DEF Not Found in Current Directory!");
    EXPECT_EQ(RowText(5, 1, 18), "DRAV.EXE Aborted..");
    EXPECT_EQ(RowText(7, 1, 39), "Syntax: DRAV.EXE <Path to DORINFO1.DEF>");

    // The same screen and lines with an argument that names no drop file.
    InstallFakes();
    // With the fakes reinstalled and the driver initialised again, the second run starts as a new
    // process would, while the log of the first stays in the directory.
    InitDoorDriver();
    EXPECT_EQ(Run({"nowhere"}), ExitNotVerified);
    EXPECT_EQ(LogLines(), Concat(Concat(LogHeader(), run), run));
}

// Where the drop file is looked for, and which one wins. Each drop file
// names a different caller, and minutes 0 end the session at its first wait.
// A file called DOOR32.SYS (in any case) is written in that format.
struct DropAt {
    const char* File;   // relative to the current directory; root/ is "\\"
    const char* First;  // the caller's first name in it; "" for none
    // The file is written first and made read-only afterwards. The default lets most rows leave
    // this out.
    bool ReadOnly = false;
};

struct PathCase {
    // It also becomes the last part of the test's name, so it must be unique in the table and hold
    // nothing but letters, digits and underscores, as gtest demands.
    const char* Name;
    std::vector<std::string> Arguments;
    // The order of the files has no meaning for the outcome; several rows list the loser first to
    // show that.
    std::vector<DropAt> Files;
    const char* ExpectedCaller;  // nullptr: the not-found screen
    // The root directory's file counts as well, as RootWhenNoArgument shows. A file found in the
    // current directory gives neither this line nor the date line before it.
    bool FiredUpLine;            // found through the argument
    const char* Refusal = nullptr;  // the not-found screen's reason line
};

// gtest builds a new fixture for each row, so files left by one row cannot be found by the next.
class DropFilePaths : public DoorRun, public ::testing::WithParamInterface<PathCase> {};

// The winner is known by its caller's name. With no time left the session gets as far as the
// maiden-name prompt and ends there, which is enough to show which file was read.
TEST_P(DropFilePaths, FindTheRightFile)
{
    const PathCase& p = GetParam();
    std::filesystem::create_directories(Dir.File("root"));
    // A directory inside the scratch directory plays the root, so the machine's own root is never
    // searched or written to.
    SetRootDirectory(Dir.File("root"));
    for (const DropAt& at : p.Files) {
        const std::string first = at.First;
        // Without a first name the whole name must be empty. A bare " CALLER" would still be a
        // name, and the NoName rows would test nothing.
        const std::string name = first.empty() ? "" : first + " CALLER";
        // The driver's own rule for file names picks the format to write, so a row needs only the
        // name to get matching contents.
        if (DropFileKindOf(at.File) == DropFileKind::Door32) {
            Door32Caller c;
            c.CommType = "0";
            c.RealName = name;
            // The reader takes the handle when the real name is missing, so both get the same
            // value and an empty name leaves nothing to fall back on.
            c.Handle = name;
            c.Minutes = "0";
            Dir.Write(at.File, Door32Text(c));
        } else if (DropFileKindOf(at.File) == DropFileKind::DoorSys) {
            DoorSysCaller c;
            c.Speed = "0";
            c.RealName = name;
            // An alias would be used in place of a missing name. Left empty, it cannot hide the
            // refusal that a nameless file must get.
            c.Alias = "";
            c.Seconds = "0";
            Dir.Write(at.File, DoorSysText(c));
        } else if (DropFileKindOf(at.File) == DropFileKind::Chain) {
            ChainCaller c;
            c.Handle = "";
            c.RealName = name;
            // Not remote means a local session, like the speed of 0 in the DORINFO and DOOR.SYS
            // texts.
            c.Remote = "0";
            c.Seconds = "0.00";
            Dir.Write(at.File, ChainText(c));
        } else {
            // Names of an unknown kind land here too. The refused files therefore hold a perfectly
            // good DORINFO text, and it is the name alone that gets them turned down.
            DropCaller c;
            c.First = first;
            c.Last = first.empty() ? "" : "CALLER";
            c.Speed = "0";
            c.Minutes = 0;
            Dir.Write(at.File, DropFileText(c));
        }
        // Root's read-only file: the door only reads it.
        if (at.ReadOnly)
            std::filesystem::permissions(Dir.File(at.File), std::filesystem::perms(0444));
    }

    // Found or not, each row ends with this code, so the log and the session record have to show
    // what happened.
    EXPECT_EQ(Run(p.Arguments), ExitNotVerified);
    auto log = LogAfterHeader();
    if (!p.ExpectedCaller) {
        std::vector<std::string> expected = {std::string("-=> ") + Date};
        // The reason comes straight after the date line and before the three usual entries.
        if (p.Refusal)
            expected.push_back(Entry(std::string(": ") + p.Refusal));
        // These entries do not depend on the arguments: the first one is logged even when an
        // argument was given.
        for (const char* line : {": No Parameter Passed!", ": DORINFO1.DEF Not Found in Current Directory!",
                                 ": DRAV.EXE Aborted.."})
            expected.push_back(Entry(line));
        expected.push_back(Rule78);
        EXPECT_EQ(log, expected);
        EXPECT_FALSE(Dir.Exists("DRAV.DAT"));
        return;
    }
    // The files hold capitals, and the reader turns "CURRENT CALLER" into "Current Caller".
    EXPECT_EQ(DoorSession.UserName, std::string(p.ExpectedCaller) + " Caller");
    std::vector<std::string> expected;
    if (p.FiredUpLine) {
        expected.push_back(std::string("-=> ") + Date);
        expected.push_back(Entry(": DRAV.EXE Fired up by " + std::string(p.ExpectedCaller) + " Caller"));
    }
    // The time ran out at the maiden-name prompt: no closing rule.
    expected.push_back(Entry(": Information Not Found..  Prompting for Information.."));
    EXPECT_EQ(log, expected);
}

// Read together, the rows give the search order: DORINFO1.DEF in the current directory, then the
// argument as a file or a directory, or, with no argument, DORINFO1.DEF in the root. A nameless
// file ends the search instead of passing it on: in NoNameInTheCurrentDirectoryIsRefused the good
// file in "sub" is not used.
INSTANTIATE_TEST_SUITE_P(
    StartUp, DropFilePaths,
    ::testing::Values(
        PathCase{"CurrentDirectory", {}, {{"DORINFO1.DEF", "CURRENT"}}, "Current", false},
        PathCase{"CurrentDirectoryBeatsTheArgument", {"sub"},
                 {{"DORINFO1.DEF", "CURRENT"}, {"sub/DORINFO1.DEF", "ARGUMENT"}}, "Current", false},
        PathCase{"ArgumentWithoutBackslash", {"sub"}, {{"sub/DORINFO1.DEF", "ARGUMENT"}}, "Argument",
                 true},
        PathCase{"ArgumentWithBackslash", {"sub\\"}, {{"sub/DORINFO1.DEF", "ARGUMENT"}}, "Argument",
                 true},
        PathCase{"RootWhenNoArgument", {}, {{"root/DORINFO1.DEF", "ROOT"}}, "Root", true},
        PathCase{"NoRootFallbackWithAnArgument", {"sub"}, {{"root/DORINFO1.DEF", "ROOT"}}, nullptr,
                 false},
        PathCase{"NowhereAtAll", {}, {}, nullptr, false},
        // The argument naming the drop file itself.
        PathCase{"NodeTwoDorinfoNamed", {"node2/DORINFO2.DEF"}, {{"node2/DORINFO2.DEF", "NODE"}},
                 "Node", true},
        PathCase{"NamedWithDosSeparatorsAndOtherCase", {"node2\\dorinfo2.def"},
                 {{"node2/DORINFO2.DEF", "NODE"}}, "Node", true},
        PathCase{"AnyOtherNameIsRefused", {"drop/caller.txt"}, {{"drop/caller.txt", "OTHER"}}, nullptr,
                 false,
                 "drop/caller.txt Is Not a Drop File (DRAV Reads DORINFO*.DEF, DOOR32.SYS, DOOR.SYS, "
                 "CHAIN.TXT)"},
        PathCase{"AnotherBbsFileIsRefused", {"node1\\PCBOARD.SYS"}, {{"node1/pcboard.sys", "OTHER"}},
                 nullptr, false,
                 "node1\\PCBOARD.SYS Is Not a Drop File (DRAV Reads DORINFO*.DEF, DOOR32.SYS, DOOR.SYS, "
                 "CHAIN.TXT)"},
        PathCase{"DoorSysNamed", {"node1/DOOR.SYS"}, {{"node1/door.sys", "GAP"}}, "Gap", true},
        PathCase{"ChainNamed", {"node1/chain.txt"}, {{"node1/chain.txt", "WWIV"}}, "Wwiv", true},
        PathCase{"ReadOnlyFileNamed", {"node1/door32.sys"}, {{"node1/door32.sys", "DOOR", true}},
                 "Door", true},
        PathCase{"ReadOnlyFileInTheCurrentDirectory", {}, {{"DORINFO1.DEF", "CURRENT", true}},
                 "Current", false},
        PathCase{"NoNameInTheFileIsRefused", {"node1/door.sys"}, {{"node1/door.sys", ""}}, nullptr,
                 false, "No Caller Name in node1/door.sys!"},
        PathCase{"NoNameInTheCurrentDirectoryIsRefused", {"sub"},
                 {{"DORINFO1.DEF", ""}, {"sub/DORINFO1.DEF", "ARGUMENT"}}, nullptr, false,
                 "No Caller Name in DORINFO1.DEF!"},
        PathCase{"Door32Named", {"node2/door32.sys"}, {{"node2/door32.sys", "DOOR"}}, "Door", true},
        PathCase{"Door32NamedInCapitalsFoundInLowerCase", {"node2/DOOR32.SYS"},
                 {{"node2/door32.sys", "DOOR"}}, "Door", true},
        PathCase{"CurrentDirectoryBeatsANamedFile", {"node2/door32.sys"},
                 {{"DORINFO1.DEF", "CURRENT"}, {"node2/door32.sys", "DOOR"}}, "Current", false},
        PathCase{"NamedFileMissing", {"node2/DORINFO2.DEF"}, {{"node2/DORINFO1.DEF", "NODE"}},
                 nullptr, false},
        // A directory argument: DORINFO1.DEF, DOOR32.SYS, DOOR.SYS, CHAIN.TXT.
        PathCase{"Door32InTheDirectory", {"sub"}, {{"sub/DOOR32.SYS", "DOOR"}}, "Door", true},
        PathCase{"Door32InTheDirectoryInLowerCase", {"sub\\"}, {{"sub/door32.sys", "DOOR"}},
                 "Door", true},
        PathCase{"DorinfoBeatsDoor32InTheDirectory", {"sub"},
                 {{"sub/DOOR32.SYS", "DOOR"}, {"sub/DORINFO1.DEF", "ARGUMENT"}}, "Argument", true},
        PathCase{"Door32BeatsDoorSysInTheDirectory", {"sub"},
                 {{"sub/door.sys", "GAP"}, {"sub/DOOR32.SYS", "DOOR"}}, "Door", true},
        PathCase{"DoorSysBeatsChainInTheDirectory", {"sub"},
                 {{"sub/chain.txt", "WWIV"}, {"sub/DOOR.SYS", "GAP"}}, "Gap", true},
        PathCase{"ChainInTheDirectory", {"sub/"}, {{"sub/CHAIN.TXT", "WWIV"}}, "Wwiv", true},
        PathCase{"ReadOnlyFileInTheDirectory", {"sub"}, {{"sub/DOOR.SYS", "GAP", true}}, "Gap", true},
        PathCase{"NoOtherNodesDorinfoInTheDirectory", {"sub"}, {{"sub/DORINFO2.DEF", "NODE"}},
                 nullptr, false},
        PathCase{"NoDoor32FromTheRootWithoutAnArgument", {}, {{"root/DOOR32.SYS", "ROOT"}}, nullptr,
                 false},
        PathCase{"NoDoorSysFromTheRootWithoutAnArgument", {}, {{"root/DOOR.SYS", "ROOT"}}, nullptr,
                 false}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.Name; });

}  // namespace
