// The real drav as a BBS's unprivileged user runs it, in a door directory
// that another local user can write (a misconfiguration the door must
// survive): their files, and second names of the BBS user's own files, are
// refused; whatever the umask, the files it makes stay usable and no other
// user's to write; a records file others may read is logged; and a door short of
// descriptors ends with a run-time error instead of passing for a door
// without a drop file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/records.h"
#include "door/door.h"
#include "tests/door/doorchild.h"
#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/door/wire.h"
#include "tests/platform/other_users.h"
#include "tests/fakes/sanitized.h"

namespace {

// The enrolment prompt for a new ANSI caller, typed into.
void Enrol(DoorProcess& door, const std::string& answer = "quimby")
{
    Wire w(1);
    w.Clear().TitleBox(DoorCredit).EnrolmentText().EnrolmentPrompt();
    ASSERT_TRUE(door.WaitForCount(w.Bytes.size()));
    ASSERT_EQ(door.Received.substr(0, w.Bytes.size()), w.Bytes);
    door.Type(answer + "\r");
}

class PlantedFiles : public ::testing::Test {
protected:
    ScratchDirectory Dir;
    OtherUsers Users;
    std::string Door;  // the door's directory, which the planter can write
    std::string Program;  // drav where the BBS user can run it

    void SetUp() override
    {
        Users = GetOtherUsers();
        if (!Users.Missing.empty())
            GTEST_SKIP() << Users.Missing;
        Program = ReachableProgram(DRAV_BINARY);
        ASSERT_FALSE(Program.empty());
        ASSERT_EQ(chmod(Dir.Path.c_str(), 0755), 0);
        Door = Dir.File("door");
        ASSERT_EQ(mkdir(Door.c_str(), 0777), 0);
        ASSERT_EQ(chmod(Door.c_str(), 0777), 0);
        ASSERT_EQ(chown(Door.c_str(), Users.Bbs.Uid, Users.Bbs.Gid), 0);
    }

    // A file in the scratch directory ("door/NAME" for the door's), given to
    // its owner with its mode.
    void Plant(const std::string& name, const std::string& bytes, const LocalUser& owner, mode_t mode)
    {
        Dir.Write(name, bytes);
        ASSERT_EQ(chown(Dir.File(name).c_str(), owner.Uid, owner.Gid), 0);
        ASSERT_EQ(chmod(Dir.File(name).c_str(), mode), 0);
    }

    // The BBS user's own drop file for John Smith in door/drop.
    void WriteDrop()
    {
        ASSERT_EQ(mkdir(Dir.File("door/drop").c_str(), 0700), 0);
        ASSERT_EQ(chown(Dir.File("door/drop").c_str(), Users.Bbs.Uid, Users.Bbs.Gid), 0);
        Plant("door/drop/DORINFO1.DEF", DropFileText({}), Users.Bbs, 0600);
    }

    // The door as the BBS user with so many descriptors at most, its line a
    // socket whose far end this test holds without a word; its exit code.
    int RunDoorWithDescriptors(rlim_t descriptors, const std::vector<std::string>& arguments)
    {
        int line[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0)
            return -1;
        DoorArgv argv(arguments);
        const std::string errors = Door + "/stderr.txt";
        const LocalUser bbs = Users.Bbs;
        const std::string program = Program;
        pid_t pid = fork();
        if (pid == 0) {
            setsid();
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(line[1], 0) < 0 || dup2(line[1], 1) < 0 || dup2(err, 2) < 0)
                _exit(126);
            for (int fd = 3; fd < 256; ++fd)
                close(fd);
            rlimit few{descriptors, descriptors};
            if (chdir(Door.c_str()) != 0 || !BecomeUser(bbs) || setrlimit(RLIMIT_NOFILE, &few) != 0)
                _exit(126);
            execv(program.c_str(), argv.Data());
            _exit(127);
        }
        close(line[1]);
        int status = 0;
        for (int waited = 0; waited < 1500 && waitpid(pid, &status, WNOHANG) == 0; ++waited)
            usleep(10000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        close(line[0]);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::unique_ptr<DoorProcess> StartDoor(const std::vector<std::string>& arguments)
    {
        AsUser bbs(Users.Bbs);
        EXPECT_TRUE(bbs.Ok());
        return std::make_unique<DoorProcess>(Door, arguments, LineKind::Socket, Program);
    }
};

// Each refused file stops the door with run-time error 5 before anything is
// written into it or through it; the private file a second name points at
// is left as it was.
TEST_F(PlantedFiles, AnotherUsersFileOrASecondNameIsRefused)
{
    const std::string header = RecordBytes(BannerLine, "", "");
    const std::string secret = "the BBS user's own file\r\n";
    struct Case {
        const char* what;
        const char* name;
        bool planterOwns;  // else a second name of the BBS user's private file
    } cases[] = {
        {"their records file", "DRAV.DAT", true},
        {"their lower-case records file", "drav.dat", true},
        {"their log", "DRAV.LOG", true},
        {"records file linked to a private file", "DRAV.DAT", false},
        {"log linked to a private file", "DRAV.LOG", false},
        // Never "not found", which would let the caller through unchecked.
        {"drop file linked to a private file", "DORINFO1.DEF", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(Door + "/drop");
        for (const char* name : {"DRAV.DAT", "drav.dat", "DRAV.LOG", "DORINFO1.DEF", "stderr.txt"})
            std::filesystem::remove(Door + "/" + name);
        WriteDrop();
        Plant("private", secret, Users.Bbs, 0600);
        const std::string planted = "door/" + std::string(c.name);
        if (c.planterOwns) {
            Plant(planted, header, Users.Planter, 0666);
        } else {
            ASSERT_EQ(link(Dir.File("private").c_str(), Dir.File(planted).c_str()), 0);
        }
        const std::string before = Dir.Read(planted);

        auto door = StartDoor({"drop"});
        ASSERT_TRUE(door->Started());
        EXPECT_EQ(door->WaitExit(), DosAccessDenied) << c.what;
        EXPECT_EQ(Dir.Read("door/stderr.txt"), "Runtime error 5\n") << c.what;
        EXPECT_EQ(Dir.Read(planted), before) << c.what;
        EXPECT_EQ(Dir.Read("private"), secret) << c.what;
        EXPECT_FALSE(Dir.Exists("door/DRAV.DAT") && std::string(c.name) == "drav.dat") << c.what;
    }
}

// Their DORINFO1.DEF in the door's directory, which is looked at first,
// would have the door verify their choice of caller: the run ends with the
// error of a file the door may not open, checking and enrolling nobody.
TEST_F(PlantedFiles, TheirDropFileEndsTheRunWithAnError)
{
    WriteDrop();
    DropCaller them;
    them.First = "MARY";
    them.Last = "JONES";
    Plant("door/DORINFO1.DEF", DropFileText(them), Users.Planter, 0666);
    Plant("door/DRAV.DAT", RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, "Mary Jones", "X"),
          Users.Bbs, 0600);

    const std::string dat = Dir.Read("door/DRAV.DAT");
    auto door = StartDoor({"drop"});
    ASSERT_TRUE(door->Started());
    EXPECT_EQ(door->WaitExit(), DosAccessDenied);
    EXPECT_EQ(Dir.Read("door/stderr.txt"), "Runtime error 5\n");
    const std::string log = Dir.Read("door/DRAV.LOG");
    EXPECT_EQ(log.find("Fired up"), std::string::npos) << log;
    EXPECT_EQ(log.find("Not Found"), std::string::npos) << log;
    EXPECT_EQ(Dir.Read("door/DRAV.DAT"), dat);
}

// An opening screen that is their file, or a second name of a private file,
// is not there: the caller is never sent its text.
TEST_F(PlantedFiles, TheirOpeningScreenIsNotShown)
{
    for (bool planterOwns : {true, false}) {
        std::filesystem::remove_all(Door + "/drop");
        for (const char* name : {"DRAV.DAT", "DRAV.LOG", "DRAVOPEN.ASC"})
            std::filesystem::remove(Door + "/" + name);
        WriteDrop();
        Plant("private", "password: hunter2\r\n", Users.Bbs, 0600);
        if (planterOwns) {
            Plant("door/DRAVOPEN.ASC", "password: hunter2\r\n", Users.Planter, 0666);
        } else {
            ASSERT_EQ(link(Dir.File("private").c_str(), Dir.File("door/DRAVOPEN.ASC").c_str()), 0);
        }
        auto door = StartDoor({"drop"});
        ASSERT_TRUE(door->Started());
        ASSERT_NO_FATAL_FAILURE(Enrol(*door)) << planterOwns;
        EXPECT_EQ(door->WaitExit(), 0) << planterOwns;
        EXPECT_EQ(door->Received.find("hunter2"), std::string::npos) << planterOwns;
    }
}

// The SysOp's copy of an opening screen, root's 0644 file as `cp` makes it,
// is shown: a display file is only read.
TEST_F(PlantedFiles, RootsOpeningScreenIsShown)
{
    WriteDrop();
    Plant("door/DRAVOPEN.ASC", "Welcome to the board\r\n", LocalUser{}, 0644);
    auto door = StartDoor({"drop"});
    ASSERT_TRUE(door->Started());
    for (int waited = 0; door->Received.find("Welcome to the board") == std::string::npos && waited < 50; ++waited)
        door->WaitForCount(door->Received.size() + 1, 100);
    EXPECT_NE(door->Received.find("Welcome to the board\r\n"), std::string::npos) << door->Received;
}

// Whatever the umask, the records file and the log the first caller's run
// makes are still the door's to open on the next call (a umask may take the
// owner's own bits), and no other user may write either of them.
TEST_F(PlantedFiles, WhateverTheUmaskTheFilesStayTheDoorsAlone)
{
    for (mode_t mask : {0, 002, 0277, 0377, 0577, 0777}) {
        std::filesystem::remove_all(Door + "/drop");
        for (const char* name : {"DRAV.DAT", "DRAV.LOG"})
            std::filesystem::remove(Door + "/" + name);
        WriteDrop();
        for (const char* caller : {"JOHN", "PAUL"}) {
            DropCaller c;
            c.First = caller;
            Plant("door/drop/DORINFO1.DEF", DropFileText(c), Users.Bbs, 0600);
            mode_t previous = umask(mask);
            auto door = StartDoor({"drop"});
            umask(previous);
            ASSERT_TRUE(door->Started());
            ASSERT_NO_FATAL_FAILURE(Enrol(*door)) << std::oct << mask << " " << caller;
            EXPECT_EQ(door->WaitExit(), 0) << std::oct << mask << " " << caller;
        }
        struct stat st{};
        ASSERT_EQ(stat((Door + "/DRAV.DAT").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << mask;
        ASSERT_EQ(stat((Door + "/DRAV.LOG").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, (0644 & ~mask) | 0600) << std::oct << mask;
        const std::string dat = Dir.Read("door/DRAV.DAT");
        ASSERT_EQ(dat.size(), 3u * 152) << std::oct << mask;
        EXPECT_EQ(RecordAt(dat, 2).Account, "Paul Smith");
    }
}

// A records file that group or others may read holds every caller's answer:
// the door leaves it as the SysOp set it and says so in the log.
TEST_F(PlantedFiles, ARecordsFileOthersMayReadIsLeftAndLogged)
{
    const std::string warning =
        ": Warning!  DRAV.DAT Can Be Read by Other Users..  chmod 600 DRAV.DAT\r\n";
    for (mode_t mode : {0600, 0640, 0604, 0644}) {
        std::filesystem::remove_all(Door + "/drop");
        std::filesystem::remove(Door + "/DRAV.LOG");
        WriteDrop();
        Plant("door/DRAV.DAT", RecordBytes(BannerLine, "", ""), Users.Bbs, mode);
        auto door = StartDoor({"drop"});
        ASSERT_TRUE(door->Started());
        ASSERT_NO_FATAL_FAILURE(Enrol(*door)) << std::oct << mode;
        EXPECT_EQ(door->WaitExit(), 0) << std::oct << mode;
        const bool warned = Dir.Read("door/DRAV.LOG").find(warning) != std::string::npos;
        EXPECT_EQ(warned, mode != 0600) << std::oct << mode;
        struct stat st{};
        ASSERT_EQ(stat((Door + "/DRAV.DAT").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

// So few descriptors that the drop file or the log cannot be opened: the
// door must not take the drop file for missing and exit 0 (a BBS that goes
// on after exit 0 lets the caller in).
TEST_F(PlantedFiles, ShortOfDescriptorsIsRunTimeError4)
{
    if (Sanitized)
        GTEST_SKIP() << "a sanitized program needs descriptors of its own";
    for (rlim_t descriptors : {4, 5, 6}) {
        std::filesystem::remove_all(Door + "/drop");
        std::filesystem::remove(Door + "/DRAV.LOG");
        WriteDrop();
        EXPECT_EQ(RunDoorWithDescriptors(descriptors, {"drop"}), DosTooManyOpenFiles) << descriptors;
        EXPECT_EQ(Dir.Read("door/stderr.txt"), "Runtime error 4\n") << descriptors;
        EXPECT_EQ(Dir.Read("door/DRAV.LOG").find("Not Found"), std::string::npos) << descriptors;
        EXPECT_FALSE(Dir.Exists("door/DRAV.DAT")) << descriptors;
    }
}

}  // namespace
