// The real drav --check under the ways a BBS starts it: the report on the
// line the session would use, what it says of the drop file, the line and
// the files, and that it asks, logs and enrols nothing.
#include <gtest/gtest.h>

#include "common/records.h"
#include "door/door.h"
#include "tests/door/doorprocess.h"
#include "tests/door/doorrun.h"
#include "tests/door/tcpdoor.h"

namespace {

const std::string WwivDoor32 = "0\n6\n38400\nWWIV 5.9.0\n5\nRobert Locksley\nROBIN HOOD\n10\n540\n1\n1\n";

std::string KnownCallers()
{
    return RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, "John Smith", "QUIMBY");
}

TEST(Check, ReportsOnTheLineAndChangesNothing)
{
    DropCaller local;
    local.Speed = "0";
    DropCaller stranger;
    stranger.First = "MARY";
    stranger.Last = "JONES";
    const struct {
        const char* What;
        std::string Drop;
        LineKind Kind;
        std::vector<std::string> Says;
    } cases[] = {
        {"a local drop file on a pty", DropFileText(local), LineKind::Pty,
         {"Caller:       John Smith", "Session:      remote at 38400: the drop file says local",
          "Line:         standard input, a pseudo-terminal, /dev/pts/", "On record:    yes",
          "Local screen: none: the door's terminal is the caller's line"}},
        {"a caller not on record, on a socket pair", DropFileText(stranger), LineKind::Socket,
         {"Caller:       Mary Jones", "Session:      remote at 38400\r\n", "a Unix socket",
          "On record:    no: the caller would enrol"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchDirectory dir;
        dir.Write("drop/DORINFO1.DEF", c.Drop);
        dir.Write("DRAV.DAT", KnownCallers());
        DoorProcess door(dir.Path, {"--check", dir.File("drop")}, c.Kind);
        ASSERT_TRUE(door.Started());
        door.ReadToEnd(5000);
        // A check lets nobody in.
        EXPECT_EQ(door.WaitExit(), ExitNotVerified);
        const std::string& report = door.Received;
        EXPECT_EQ(report.rfind("DRAV.EXE --check: what the door makes of this run.\r\n", 0), 0u) << report;
        EXPECT_NE(report.find("Drop file:    " + dir.File("drop") + "\\DORINFO1.DEF, in the directory the argument names"),
                  std::string::npos)
            << report;
        for (const std::string& said : c.Says)
            EXPECT_NE(report.find(said), std::string::npos) << said << "\n" << report;
        EXPECT_NE(report.find("DRAV.DAT:     there, and trusted"), std::string::npos) << report;
        EXPECT_NE(report.find("DRAV.LOG:     not there: made at the first run"), std::string::npos) << report;
        EXPECT_EQ(report.find("QUIMBY"), std::string::npos);
        EXPECT_EQ(report.find('\x1b'), std::string::npos);
        EXPECT_FALSE(dir.Exists("DRAV.LOG"));
        EXPECT_EQ(dir.Read("DRAV.DAT"), KnownCallers());
    }
}

// WWIV's socket mode: the socket DOOR32.SYS names is the line the report
// describes and goes out on; a refused drop file is said to be refused.
TEST(Check, NamesTheHandedOverSocketAndARefusedFile)
{
    ScratchDirectory dir;
    dir.Write("node1/door32.sys", WwivDoor32);
    {
        TcpDoor door(dir.Path, {"--check", dir.File("node1/door32.sys")}, TcpHandOver::AtSix);
        ASSERT_TRUE(door.Started());
        door.ReadToEnd(5000);
        EXPECT_EQ(door.WaitExit(), ExitNotVerified);
        EXPECT_NE(door.Received.find("Line:         descriptor 6, the drop file's socket: a TCP socket (telnet), "
                                     "peer 127.0.0.1:"),
                  std::string::npos)
            << door.Received;
        EXPECT_NE(door.Received.find("Caller:       Robert Locksley"), std::string::npos) << door.Received;
        EXPECT_NE(door.Received.find("Time left:    9 minutes 0 seconds"), std::string::npos) << door.Received;
        EXPECT_EQ(dir.Read("stdout.txt"), "");
    }
    // A second name of the drop file: the door would stop with error 5.
    ASSERT_EQ(link(dir.File("node1/door32.sys").c_str(), dir.File("backup").c_str()), 0);
    DoorProcess door(dir.Path, {"--check", dir.File("node1/door32.sys")}, LineKind::Socket);
    ASSERT_TRUE(door.Started());
    door.ReadToEnd(5000);
    EXPECT_EQ(door.WaitExit(), ExitNotVerified);
    EXPECT_NE(door.Received.find("refused: the door would stop with run-time error 5"), std::string::npos)
        << door.Received;
    EXPECT_FALSE(dir.Exists("DRAV.LOG"));
}

} // namespace
