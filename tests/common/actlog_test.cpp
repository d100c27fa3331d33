// The activity log: header block on creation, appended runs, line forms.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "common/actlog.h"
#include "tests/fakes/fakes.h"

namespace {

struct ActivityLogTest : ::testing::Test {
    ScratchDirectory Dir;
    void SetUp() override { InstallFakes(); }
};

const std::string Rule(78, '\xC4');
const std::string Stars = [] {
    std::string s;
    for (int i = 0; i < 39; ++i)
        s += "-*";
    return s;
}();

TEST_F(ActivityLogTest, FirstRunWritesTheHeaderAndLaterRunsAppend)
{
    Fakes().Clock.Date = {1995, 3, 7, 21, 45, 0, 0};
    ActivityLog log;
    OpenActivityLog(log, "DRAV.LOG", DoorLogTitle);
    LogSessionLine(log);
    LogEntry(log, ": Information Not Found..");
    LogClosingRule(log);
    CloseActivityLog(log);
    const std::string first = Stars + "\r\n" + std::string(21, ' ') + DoorLogTitle + "\r\n" +
                              std::string(15, ' ') +
                              "This log newly created on: 03-07-1995 at 9:45p..\r\n" + Stars +
                              "\r\n" + Rule + "\r\n" + "-=> 03-07-1995\r\n" +
                              "9:45p: Information Not Found..\r\n" + Rule + "\r\n";
    EXPECT_EQ(Dir.Read("DRAV.LOG"), first);

    Fakes().Clock.Date = {1995, 3, 8, 10, 2, 0, 0};
    OpenActivityLog(log, "DRAV.LOG", DoorLogTitle);
    LogEntry(log, ": Second run");
    CloseActivityLog(log);
    EXPECT_EQ(Dir.Read("DRAV.LOG"), first + "10:02a: Second run\r\n");
}

std::string Header()
{
    return Stars + "\r\n" + std::string(21, ' ') + DoorLogTitle + "\r\n" + std::string(15, ' ') +
           "This log newly created on: 03-07-1995 at 9:45p..\r\n" + Stars + "\r\n" + Rule + "\r\n";
}

// The header goes into a log that is empty, whether this run made it or
// found it so, and never into one that holds lines.
TEST_F(ActivityLogTest, OnlyAnEmptyLogGetsTheHeader)
{
    struct Case {
        const char* what;
        const char* before;  // nullptr: no file
        std::string after;
    } cases[] = {
        {"missing", nullptr, Header() + "9:45p: x\r\n"},
        {"empty", "", Header() + "9:45p: x\r\n"},
        {"holding lines", "old\r\n", "old\r\n9:45p: x\r\n"},
    };
    for (const auto& c : cases) {
        std::remove(Dir.File("DRAV.LOG").c_str());
        if (c.before)
            Dir.Write("DRAV.LOG", c.before);
        ActivityLog log;
        OpenActivityLog(log, "DRAV.LOG", DoorLogTitle);
        LogEntry(log, ": x");
        CloseActivityLog(log);
        EXPECT_EQ(Dir.Read("DRAV.LOG"), c.after) << c.what;
    }
}

// Two nodes with the log open at once, the first of them its creator: each
// line goes after the last one written, whoever wrote it.
TEST_F(ActivityLogTest, TwoRunsWritingAtOnceKeepEachOthersLines)
{
    ActivityLog first, second;
    OpenActivityLog(first, "DRAV.LOG", DoorLogTitle);
    OpenActivityLog(second, "DRAV.LOG", DoorLogTitle);
    LogEntry(first, ": one");
    LogEntry(second, ": two");
    LogEntry(first, ": three");
    CloseActivityLog(first);
    LogEntry(second, ": four");
    CloseActivityLog(second);
    EXPECT_EQ(Dir.Read("DRAV.LOG"),
              Header() + "9:45p: one\r\n9:45p: two\r\n9:45p: three\r\n9:45p: four\r\n");
}

// Processes that all find no log and write at once: one header, first, and
// every line of every process whole and in its order.
TEST_F(ActivityLogTest, NodesCreatingAndAppendingAtOnceLoseNothing)
{
    constexpr int Nodes = 6;
    constexpr int Lines = 40;
    for (int round = 0; round < 15; ++round) {
        std::remove(Dir.File("DRAV.LOG").c_str());
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> nodes;
        for (int n = 0; n < Nodes; ++n) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                char c;
                // All start when the pipe closes.
                bool ok = read(go[0], &c, 1) == 0;
                try {
                    ActivityLog log;
                    OpenActivityLog(log, "DRAV.LOG", DoorLogTitle);
                    for (int i = 0; i < Lines; ++i)
                        LogEntry(log, ": node " + std::to_string(n) + " line " + std::to_string(i));
                    CloseActivityLog(log);
                } catch (...) {
                    ok = false;
                }
                _exit(ok ? 0 : 1);
            }
            nodes.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : nodes) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        const std::string text = Dir.Read("DRAV.LOG");
        ASSERT_EQ(text.substr(0, Header().size()), Header()) << "round " << round;
        std::map<int, int> next;  // node: its next line number
        size_t at = Header().size();
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << "round " << round;
            int node = -1, line = -1;
            const std::string got = text.substr(at, end - at);
            ASSERT_EQ(std::sscanf(got.c_str(), "9:45p: node %d line %d", &node, &line), 2)
                << "round " << round << ": " << got;
            EXPECT_EQ(got, "9:45p: node " + std::to_string(node) + " line " + std::to_string(line));
            EXPECT_EQ(line, next[node]++) << "round " << round;
            at = end + 2;
        }
        ASSERT_EQ(next.size(), static_cast<size_t>(Nodes)) << "round " << round;
        for (auto [node, count] : next)
            EXPECT_EQ(count, Lines) << "round " << round << ", node " << node;
    }
}

// A line waits while another writer holds the log's lock (as one taking back
// a failed line does), so nothing it writes can be cut off with that line.
TEST_F(ActivityLogTest, ALineWaitsForAnotherWritersLock)
{
    Dir.Write("DRAV.LOG", "old\r\n");
    int fd = open(Dir.File("DRAV.LOG").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &whole), 0);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fd);
        bool ok = true;
        try {
            ActivityLog log;
            OpenActivityLog(log, "DRAV.LOG", DoorLogTitle);
            LogEntry(log, ": the other node");
            CloseActivityLog(log);
        } catch (...) {
            ok = false;
        }
        _exit(ok ? 0 : 1);
    }
    // Long enough for a writer that takes no lock to have written.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(write(fd, "held\r\n", 6), 6);
    whole.l_type = F_UNLCK;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &whole), 0);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Dir.Read("DRAV.LOG"), "old\r\nheld\r\n9:45p: the other node\r\n");
}

TEST_F(ActivityLogTest, HeaderLinesAreCentredByTheirLength)
{
    struct Case {
        const char* title;
        int hour;
        size_t titleSpaces;
        size_t creationSpaces;
    } cases[] = {
        {DoorLogTitle, 21, 21, 15},    // "9:45p": a 48-character creation line
        {EditorLogTitle, 10, 11, 14},  // "10:45a": 49 characters
    };
    for (const auto& c : cases) {
        Fakes().Clock.Date.Hour = c.hour;
        ActivityLog log;
        OpenActivityLog(log, "X.LOG", c.title);
        CloseActivityLog(log);
        TextFile f;
        ASSERT_EQ(TextOpenRead(f, "X.LOG"), 0);
        std::vector<std::string> lines;
        while (!TextEof(f))
            lines.push_back(TextReadLine(f));
        TextClose(f);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1], std::string(c.titleSpaces, ' ') + c.title);
        EXPECT_EQ(lines[2].find_first_not_of(' '), c.creationSpaces) << lines[2];
        for (const auto& line : lines)
            EXPECT_LE(line.size(), 78u);
        std::remove(Dir.File("X.LOG").c_str());
    }
}

TEST_F(ActivityLogTest, ALogThatCannotBeCreatedIsARunTimeError)
{
    ActivityLog log;
    try {
        OpenActivityLog(log, "NODIR\\DRAV.LOG", DoorLogTitle);
        FAIL() << "no run-time error";
    } catch (const ProgramExit& e) {
        EXPECT_TRUE(e.RunTimeError);
        EXPECT_EQ(e.Code, 3);
    }
}

// Control bytes of a caller's name would be run by the SysOp's terminal;
// everything else, code page 437 letters included, stays.
TEST_F(ActivityLogTest, NamesFromOutsideLoseTheirControlBytes)
{
    struct Case {
        std::string name;
        std::string logged;
    } cases[] = {
        {"John Smith", "John Smith"},
        {std::string("\0\x01\x1b[2J\x1f", 7), "???[2J?"},
        {"a\x7f\x7e\x80\xC4 b", "a?\x7e\x80\xC4 b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogSafeName(c.name), c.logged) << c.name;
}

}  // namespace
