// The real drav on each drop file a Linux BBS writes, passed by its path:
// the files WWIV wrote for one caller, other BBSes' files that must be
// refused, files with no caller's name, and a drop file that is there but
// cannot be opened now.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <thread>

#include "common/records.h"
#include "door/door.h"
#include "tests/door/door32text.h"
#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/door/droptexts.h"
#include "tests/door/wire.h"
#include "tests/fakes/sanitized.h"
#include "tests/platform/other_users.h"

namespace {

const std::string Formats = "(DRAV Reads DORINFO*.DEF, DOOR32.SYS, DOOR.SYS, CHAIN.TXT)";

bool HasLine(const std::vector<std::string>& lines, const std::string& tail)
{
    for (const auto& line : lines)
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

class DropFiles : public ::testing::Test {
protected:
    ScratchDirectory Dir;

    void EmptyDirectory()
    {
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
            std::filesystem::remove_all(entry.path());
        }
    }

    // The file in node1/ under its own name, read-only as WWIV leaves it.
    std::string PlaceFile(const std::string& name, const std::string& bytes)
    {
        Dir.Write("node1/" + name, bytes);
        std::filesystem::permissions(Dir.File("node1/" + name), std::filesystem::perms(0444));
        return Dir.File("node1/" + name);
    }

    std::vector<std::string> Log() const { return SplitCrLf(Dir.Read("DRAV.LOG")); }
};

// A remote caller of each file enrols under the name it gives, in the
// graphics mode it gives.
TEST_F(DropFiles, EachRemoteCallerEnrolsUnderTheFilesName)
{
    DoorSysCaller original;
    original.Lines = 31;
    original.RealName = "JOHN Q PUBLIC";
    original.Graphics = "NG";
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;
        const char* name;
        uint8_t graphics;
    } cases[] = {
        {"WWIV's DORINFO1.DEF: the handle", "dorinfo1.def", WwivFixture("dorinfo1.def"), "Robin Hood", 1},
        {"WWIV's DOOR.SYS: the real name", "door.sys", WwivFixture("door.sys"), "Robert Locksley", 1},
        {"WWIV's CHAIN.TXT: the real name", "chain.txt", WwivFixture("chain.txt"), "Robert Locksley", 1},
        {"the 31-line DOOR.SYS, plain", "DOOR.SYS", DoorSysText(original), "John Q Public", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyDirectory();
        ASSERT_FALSE(c.bytes.empty());
        const std::string path = PlaceFile(c.file, c.bytes);
        {
            DoorProcess door(Dir.Path, {path}, LineKind::Socket);
            ASSERT_TRUE(door.Started());
            Wire w(c.graphics);
            w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
            door.WaitForCount(w.Bytes.size());
            ASSERT_EQ(door.Received, w.Bytes) << HexBytes(door.Received.substr(0, 64));
            door.Type("quimby\r");
            EXPECT_TRUE(door.ReadToEnd());
            EXPECT_EQ(door.WaitExit(), 0);
        }
        EXPECT_EQ(Dir.Read("stderr.txt"), "");
        EXPECT_TRUE(HasLine(Log(), std::string(": DRAV.EXE Fired up by ") + c.name)) << Joined(Log());
        EXPECT_TRUE(HasLine(Log(), ": New Maiden Name Recorded for New User.."));
        const std::string dat = Dir.Read("DRAV.DAT");
        ASSERT_EQ(dat.size(), 2u * 152);
        EXPECT_EQ(RecordAt(dat, 1).Account, c.name);
        EXPECT_EQ(RecordAt(dat, 1).Maiden, "QUIMBY");
    }
}

// Every format's "local" form, as BBSes write it for a door they run on the
// caller's own line: without --local the caller gets the remote session's
// bytes and is asked and verified; nothing of the SysOp's screen (the status
// bar, the SysOp line with the answer on record) reaches the line.
TEST_F(DropFiles, ALocalDropFileOnALineIsTheCallersSession)
{
    DoorSysCaller doorSys;
    doorSys.Port = "COM0:";
    doorSys.Speed = "0";
    ChainCaller chain;
    chain.Remote = "0";
    DropCaller dorinfo;
    dorinfo.Speed = "0";
    dorinfo.First = "MARY";
    Door32Caller door32;
    door32.CommType = "0";
    std::string door32Handle0 = Door32Text(door32);
    door32Handle0.replace(door32Handle0.find("-1"), 2, "0");
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;
        const char* name;
    } cases[] = {
        {"WWIV's DOOR32.SYS: comm type 0, its socket 6", "door32.sys", WwivFixture("door32.sys"),
         "Robert Locksley"},
        {"DOOR32.SYS comm type 0, handle -1", "DOOR32.SYS", Door32Text(door32), "Mary Smith"},
        {"DOOR32.SYS comm type 0, handle 0", "DOOR32.SYS", door32Handle0, "Mary Smith"},
        {"DORINFO1.DEF COM0 at speed 0", "DORINFO1.DEF", DropFileText(dorinfo), "Mary Smith"},
        {"DOOR.SYS COM0: at speed 0", "DOOR.SYS", DoorSysText(doorSys), "Mary Smith"},
        {"CHAIN.TXT not remote", "CHAIN.TXT", ChainText(chain), "Mary Smith"},
    };
    const struct {
        const char* what;
        LineKind kind;
    } lines[] = {{"pty", LineKind::Pty}, {"socket pair", LineKind::Socket}, {"pipes", LineKind::Pipe}};
    for (const Case& c : cases) {
        for (const auto& line : lines) {
            SCOPED_TRACE(std::string(c.what) + " on " + line.what);
            EmptyDirectory();
            Dir.Write("DRAV.DAT", RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, c.name, "QUIMBY"));
            const std::string path = PlaceFile(c.file, c.bytes);
            DoorProcess door(Dir.Path, {path}, line.kind);
            ASSERT_TRUE(door.Started());
            Wire w(1);
            w.Clear().TitleBox(DoorCredit).VerificationPrompt(3);
            door.WaitForCount(w.Bytes.size());
            ASSERT_EQ(HexBytes(door.Received), HexBytes(w.Bytes));
            door.Type("quimby\r");
            w.Echo("quimby").Correct(ThanksCredit).Clear();
            EXPECT_TRUE(door.ReadToEnd());
            EXPECT_EQ(door.WaitExit(), 0);
            EXPECT_EQ(HexBytes(door.Received), HexBytes(w.Bytes));
            EXPECT_EQ(door.Received.find("QUIMBY"), std::string::npos);
            EXPECT_EQ(Dir.Read("stderr.txt"), "");
            EXPECT_TRUE(HasLine(Log(), ": Correct Maiden Name Entered..")) << Joined(Log());
        }
    }
}

// Files the door does not read, and files that name nobody: the not-found
// screen, a log line that says which file and why, nothing sent to the
// caller, nothing looked up or enrolled.
TEST_F(DropFiles, OtherFilesAndNamelessFilesAreRefused)
{
    DoorSysCaller nameless;
    nameless.RealName = "";
    nameless.Alias = "";
    Door32Caller blank;
    blank.RealName = "   ";
    blank.Handle = "";
    DropCaller noName;
    noName.First = "";
    noName.Last = "";
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;
        std::string reason;  // after the path
    } cases[] = {
        {"WWIV's CALLINFO.BBS", "callinfo.bbs", WwivFixture("callinfo.bbs"), " Is Not a Drop File " + Formats},
        {"WWIV's PCBOARD.SYS", "pcboard.sys", WwivFixture("pcboard.sys"), " Is Not a Drop File " + Formats},
        {"a DORINFO file under another name", "caller.txt", DropFileText({}), " Is Not a Drop File " + Formats},
        {"DOOR.SYS with neither name nor alias", "door.sys", DoorSysText(nameless), "!"},
        {"DOOR32.SYS with a blank name", "DOOR32.SYS", Door32Text(blank), "!"},
        {"DORINFO2.DEF with no name", "DORINFO2.DEF", DropFileText(noName), "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyDirectory();
        Dir.Write("DRAV.DAT", RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, "Anyone", "SECRET"));
        const std::string path = PlaceFile(c.file, c.bytes);
        {
            DoorProcess door(Dir.Path, {path}, LineKind::Socket);
            ASSERT_TRUE(door.Started());
            EXPECT_EQ(door.WaitExit(), ExitNotVerified);
            door.ReadToEnd(1000);
            EXPECT_EQ(door.Received, "");
        }
        const std::string expected =
            c.reason == "!" ? ": No Caller Name in " + path + "!" : ": " + path + c.reason;
        const auto log = Log();
        ASSERT_GE(log.size(), 11u) << Joined(log);
        EXPECT_EQ(log[5].substr(0, 4), "-=> ");
        EXPECT_TRUE(HasLine({log[6]}, expected)) << log[6];
        EXPECT_TRUE(HasLine({log[8]}, ": DORINFO1.DEF Not Found in Current Directory!")) << log[8];
        EXPECT_EQ(Dir.Read("DRAV.DAT").size(), 2u * 152);
    }
}

// The real drav with a caller's socket on its standard input and output
// (the caller never types) and standard error in a file, as another user or
// with fewer descriptors where asked. Exit code, or -1.
struct Limits {
    rlim_t Files = 0;  // 0: as the test runs
    uid_t User = 0;    // 0: as the test runs
};

int RunDrav(const std::string& directory, const std::string& argument, const Limits& limits)
{
    // Another user runs a copy: the build tree may be closed to them.
    const std::string binary = limits.User ? ReachableProgram(DRAV_BINARY) : DRAV_BINARY;
    if (binary.empty())
        return -1;
    std::string arg = argument;
    char* argv[] = {const_cast<char*>("drav"), arg.data(), nullptr};
    const std::string err = directory + "/stderr.txt";
    int line[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (e < 0 || chdir(directory.c_str()) != 0)
            _exit(126);
        dup2(line[1], 0);
        dup2(line[1], 1);
        dup2(e, 2);
        for (int fd = 3; fd < 256; ++fd)
            close(fd);
        if (limits.User && (setgid(limits.User) != 0 || setuid(limits.User) != 0))
            _exit(125);
        if (limits.Files) {
            rlimit r{limits.Files, limits.Files};
            if (setrlimit(RLIMIT_NOFILE, &r) != 0)
                _exit(124);
        }
        execv(binary.c_str(), argv);
        _exit(127);
    }
    close(line[1]);
    struct CallerEnd {
        int Fd;
        ~CallerEnd() { close(Fd); }
    } caller{line[0]};
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A drop file that is there but cannot be opened is an error the BBS can
// see, never "not found"; a file the door may read but not write is read
// (and the caller, out of time at once, leaves unverified).
TEST_F(DropFiles, ThereButNotOpenableIsARunTimeError)
{
    constexpr uid_t OtherUser = 65534;
    DropCaller caller;
    caller.Minutes = 0;  // the session ends at its first wait
    struct Case {
        const char* what;
        bool inDirectory;  // passed by its directory, else by its path
        mode_t mode;       // of root's drop file
        Limits limits;
        int exitCode;
    } cases[] = {
        {"four descriptors", false, 0644, {4, 0}, 4},
        {"six descriptors", false, 0644, {6, 0}, 4},
        {"six descriptors, by directory", true, 0644, {6, 0}, 4},
        {"root's 0600 file, another user", false, 0600, {0, OtherUser}, 5},
        {"root's 0600 file in the directory, another user", true, 0600, {0, OtherUser}, 5},
        {"root's 0644 file, another user", false, 0644, {0, OtherUser}, ExitNotVerified},
        {"root's 0644 file in the directory, another user", true, 0644, {0, OtherUser}, ExitNotVerified},
        {"0444 as root", true, 0444, {0, 0}, ExitNotVerified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (geteuid() != 0 && (c.limits.User || c.mode != 0644)) {
            std::cout << "skipped (needs root to make files of another user's): " << c.what << "\n";
            continue;
        }
        if (Sanitized && c.limits.Files) {
            std::cout << "skipped under the sanitizers: " << c.what << "\n";
            continue;
        }
        EmptyDirectory();
        Dir.Write("node1/DORINFO1.DEF", DropFileText(caller));
        chmod(Dir.File("node1/DORINFO1.DEF").c_str(), c.mode);
        if (c.limits.User) {
            // The door's own directory is the other user's; the drop file
            // stays root's.
            ASSERT_EQ(chown(Dir.Path.c_str(), c.limits.User, c.limits.User), 0);
            chmod(Dir.File("node1").c_str(), 0755);
        }
        const std::string argument = c.inDirectory ? Dir.File("node1") : Dir.File("node1/DORINFO1.DEF");
        EXPECT_EQ(RunDrav(Dir.Path, argument, c.limits), c.exitCode);
        const bool read = c.exitCode == ExitNotVerified;
        EXPECT_EQ(Dir.Read("stderr.txt"), read ? "" : "Runtime error " + std::to_string(c.exitCode) + "\n");
        const auto log = Log();
        EXPECT_FALSE(HasLine(log, ": DORINFO1.DEF Not Found in Current Directory!")) << Joined(log);
        EXPECT_EQ(HasLine(log, ": DRAV.EXE Fired up by John Smith"), read) << Joined(log);
        if (c.limits.User) {
            ASSERT_EQ(chown(Dir.Path.c_str(), geteuid(), getegid()), 0);
        }
    }
}

}  // namespace
