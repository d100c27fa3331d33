// The real drav in a directory that someone else has been at: planted links,
// FIFOs in place of its files, a file-size limit or a full disk under the
// append, and a caller's name made of escape sequences.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "common/records.h"
#include "door/door.h"
#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/door/wire.h"

namespace {

constexpr uid_t OtherUser = 65534;
const std::string Victim = "the BBS user's own file\r\n";

class HostileFiles : public ::testing::Test {
protected:
    ScratchDirectory Dir;

    // For the next case of a table.
    void EmptyDirectory()
    {
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path))
            std::filesystem::remove_all(entry.path());
    }

    void WriteDrop(const std::string& where = "", const DropCaller& caller = {})
    {
        Dir.Write(where + "DORINFO1.DEF", DropFileText(caller));
    }

    // A link in the door's directory; false when it cannot be given to the
    // owner asked for (another user needs root).
    bool PlantLink(const std::string& name, const std::string& to, bool otherUser)
    {
        if (otherUser && geteuid() != 0)
            return false;
        std::remove(Dir.File(name).c_str());
        if (symlink(to.c_str(), Dir.File(name).c_str()) != 0)
            return false;
        return !otherUser || lchown(Dir.File(name).c_str(), OtherUser, OtherUser) == 0;
    }

    // The enrolment prompt for a new ANSI caller, typed into; the door then
    // appends the record.
    static void Enrol(DoorProcess& door)
    {
        Wire w(1);
        w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
        door.WaitForCount(w.Bytes.size());
        ASSERT_EQ(door.Received, w.Bytes);
        door.Type("quimby\r");
    }

    // One run of the door on a socket: a new caller enrols when the run is
    // to end well, else it must stop with that run-time error and say so.
    void RunExpecting(const std::vector<std::string>& arguments, int exitCode, const char* what)
    {
        {
            DoorProcess door(Dir.Path, arguments, LineKind::Socket);
            ASSERT_TRUE(door.Started());
            if (exitCode == 0) {
                ASSERT_NO_FATAL_FAILURE(Enrol(door)) << what;
            }
            EXPECT_EQ(door.WaitExit(), exitCode) << what;
        }
        EXPECT_EQ(Dir.Read("stderr.txt"),
                  exitCode ? "Runtime error " + std::to_string(exitCode) + "\n" : "")
            << what;
    }

    // A new caller enrols and the append cannot complete: run-time error
    // 101, and the records file exactly as it was before.
    void ExpectAppendUndone(DoorProcess& door, const std::string& file, const std::string& before)
    {
        ASSERT_TRUE(door.Started());
        ASSERT_NO_FATAL_FAILURE(Enrol(door));
        EXPECT_EQ(door.WaitExit(), DosWriteIncomplete);
        EXPECT_EQ(Dir.Read("stderr.txt"), "Runtime error 101\n");
        const std::string after = Dir.Read(file);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == before);
    }

    // DRAV.DAT with the header and user records up to count records.
    static std::string RecordsFile(int count)
    {
        std::string bytes = RecordBytes(BannerLine, "", "");
        for (int i = 1; i < count; ++i)
            bytes += RecordBytes(BannerLine, "Caller " + std::to_string(i), "NAME");
        return bytes;
    }
};

TEST_F(HostileFiles, AnotherUsersLinkIsNotFollowedAndOursIs)
{
    struct Case {
        const char* what;
        const char* link;
        const char* to;
        bool otherUser;
        int exitCode;
    } cases[] = {
        {"records file to a victim", "DRAV.DAT", "victim", true, 5},
        {"log to a victim", "DRAV.LOG", "victim", true, 5},
        {"log to a file not yet there", "DRAV.LOG", "made", true, 5},
        {"records file kept elsewhere, our own link", "DRAV.DAT", "data/DRAV.DAT", false, 0},
    };
    for (const auto& c : cases) {
        EmptyDirectory();
        WriteDrop();
        Dir.Write("victim", Victim);
        Dir.Write("data/DRAV.DAT", RecordsFile(1));
        if (!PlantLink(c.link, c.to, c.otherUser))
            continue;
        ASSERT_NO_FATAL_FAILURE(RunExpecting({}, c.exitCode, c.what));
        EXPECT_EQ(Dir.Read("victim"), Victim) << c.what;
        EXPECT_FALSE(Dir.Exists("made")) << c.what;
        if (c.exitCode == 0) {
            std::string dat = Dir.Read("data/DRAV.DAT");
            ASSERT_EQ(dat.size(), 2u * 152) << c.what;
            EXPECT_EQ(RecordAt(dat, 1).Maiden, "QUIMBY");
        }
    }
}

// Nobody ever writes into these FIFOs: an open that waited for a writer
// would hold the door for ever.
TEST_F(HostileFiles, AFifoIsNeverWaitedOn)
{
    struct Case {
        const char* what;
        const char* fifo;
        bool dropInArgument;
        int exitCode;
    } cases[] = {
        {"records file", "DRAV.DAT", false, 5},
        {"log", "DRAV.LOG", false, 5},
        // Not there: the drop file in the argument's directory is taken.
        {"drop file in the current directory", "DORINFO1.DEF", true, 0},
        {"opening screen", "DRAVOPEN.ANS", true, 0},
    };
    for (const auto& c : cases) {
        EmptyDirectory();
        WriteDrop(c.dropInArgument ? "drop/" : "");
        ASSERT_EQ(mkfifo(Dir.File(c.fifo).c_str(), 0600), 0);
        std::vector<std::string> arguments;
        if (c.dropInArgument)
            arguments.push_back(Dir.File("drop"));
        ASSERT_NO_FATAL_FAILURE(RunExpecting(arguments, c.exitCode, c.what));
    }
}

// A drop file in the argument's directory that is a FIFO is no drop file.
TEST_F(HostileFiles, AFifoForTheOnlyDropFileIsNotFound)
{
    ASSERT_EQ(mkdir(Dir.File("drop").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(Dir.File("drop/DORINFO1.DEF").c_str(), 0600), 0);
    DoorProcess door(Dir.Path, {Dir.File("drop")}, LineKind::Socket);
    ASSERT_TRUE(door.Started());
    EXPECT_EQ(door.WaitExit(), ExitNotVerified);
    EXPECT_EQ(Dir.Read("stderr.txt"), "");
    EXPECT_NE(Dir.Read("DRAV.LOG").find(": DORINFO1.DEF Not Found in Current Directory!"),
              std::string::npos);
}

// A directory where the door's records file or log should be cannot be
// opened: the door ends with the run-time error, reported on standard error,
// and leaves the directory alone.
TEST_F(HostileFiles, ADirectoryInPlaceOfItsFileIsARunTimeError)
{
    for (const char* name : {"DRAV.DAT", "DRAV.LOG"}) {
        EmptyDirectory();
        WriteDrop();
        ASSERT_EQ(mkdir(Dir.File(name).c_str(), 0700), 0);
        ASSERT_NO_FATAL_FAILURE(RunExpecting({}, DosAccessDenied, name));
        EXPECT_TRUE(std::filesystem::is_directory(Dir.File(name))) << name;
    }
}

// 26 records end 144 bytes short of a 4096-byte boundary, where the limit or
// the last free page of the disk stops the append part way.
constexpr int RecordsBeforeTheEdge = 26;

TEST_F(HostileFiles, AnAppendPastTheFileSizeLimitLeavesTheFileAsItWas)
{
    WriteDrop();
    const std::string before = RecordsFile(RecordsBeforeTheEdge);
    Dir.Write("DRAV.DAT", before);
    ASSERT_EQ(before.size(), 4096u - 144);

    // The door inherits the limit; this process has it only while it starts.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    DoorProcess door(Dir.Path, {}, LineKind::Pty);
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_NO_FATAL_FAILURE(ExpectAppendUndone(door, "DRAV.DAT", before));
    EXPECT_EQ(Dir.Read("DRAV.LOG").find("New Maiden Name Recorded"), std::string::npos);
}

// The records file on a small file system of its own that has no page left.
TEST_F(HostileFiles, AnAppendToAFullDiskLeavesTheFileAsItWas)
{
    // A mount namespace of this test process alone, so nothing outlives it.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mounting here; the file-size limit test stands in";
    ASSERT_EQ(mkdir(Dir.File("disk").c_str(), 0700), 0);
    ASSERT_EQ(mount("tmpfs", Dir.File("disk").c_str(), "tmpfs", 0, "size=64k"), 0);
    struct Unmount {
        std::string Path;
        ~Unmount() { umount2(Path.c_str(), MNT_DETACH); }
    } unmount{Dir.File("disk")};

    const std::string before = RecordsFile(RecordsBeforeTheEdge);
    Dir.Write("disk/DRAV.DAT", before);
    {
        FILE* filler = std::fopen(Dir.File("disk/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string page(4096, 'f');
        while (std::fwrite(page.data(), 1, page.size(), filler) == page.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    ASSERT_EQ(symlink("disk/DRAV.DAT", Dir.File("DRAV.DAT").c_str()), 0);
    WriteDrop();

    DoorProcess door(Dir.Path, {}, LineKind::Socket);
    ASSERT_NO_FATAL_FAILURE(ExpectAppendUndone(door, "disk/DRAV.DAT", before));
}

// The log is for the SysOp's terminal; the caller's name must not drive it.
// The record keeps the name as it came.
TEST_F(HostileFiles, ACallersControlBytesReachTheLogAsQuestionMarks)
{
    DropCaller caller;
    caller.First = "JOHN\x1b]0;owned\x07";
    caller.Last = "SMITH\x7f\x1b[2J";
    WriteDrop("drop/", caller);
    DoorProcess door(Dir.Path, {Dir.File("drop")}, LineKind::Socket);
    ASSERT_TRUE(door.Started());
    ASSERT_NO_FATAL_FAILURE(Enrol(door));
    EXPECT_EQ(door.WaitExit(), 0);

    const std::string log = Dir.Read("DRAV.LOG");
    EXPECT_NE(log.find(": DRAV.EXE Fired up by John?]0;Owned? Smith??[2j\r\n"), std::string::npos)
        << log;
    std::string controls;
    for (char c : log)
        if ((static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n') || c == 127)
            controls += c;
    EXPECT_EQ(controls, "");
    const std::string dat = Dir.Read("DRAV.DAT");
    ASSERT_EQ(dat.size(), 2u * 152);
    EXPECT_EQ(RecordAt(dat, 1).Account, "John\x1b]0;Owned\x07 Smith\x7f\x1b[2j");
}

}  // namespace
