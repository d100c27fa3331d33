// The real drav with --local in a terminal of tmux's, as the SysOp tries the
// door at the console: the SysOp's screen with the answer on record and the
// status bar, the keyboard, and the end when the window is closed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/records.h"
#include "door/door.h"
#include "tests/door/doorrun.h"

namespace {

// A tmux server of the test's own, with one 80 by 25 window.
class TmuxWindow {
public:
    TmuxWindow(const std::string& directory, const std::string& command)
        : Socket("dravlocal-" + std::to_string(getpid()))
    {
        Started = Run("new-session -d -s door -x 80 -y 25 -c '" + directory + "' \"" + command + "\"") == 0;
    }
    ~TmuxWindow() { Run("kill-server"); }

    std::string Screen() const
    {
        std::string text;
        FILE* pipe = popen(("tmux -L " + Socket + " capture-pane -p -t door 2>/dev/null").c_str(), "r");
        if (!pipe)
            return text;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            text.append(buf, n);
        pclose(pipe);
        return text;
    }

    // Waits for the text on the screen; false when it never came.
    bool WaitFor(const std::string& text, int timeoutMs = 10000) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Screen().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    int Run(const std::string& arguments) const
    {
        return std::system(("tmux -L " + Socket + " -f /dev/null " + arguments + " >/dev/null 2>&1").c_str());
    }

    const std::string Socket;
    bool Started = false;
};

class LocalSession : public ::testing::Test {
protected:
    ScratchDirectory Dir;

    void SetUp() override
    {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "tmux is not installed";
        DropCaller local;
        local.Speed = "0";
        Dir.Write("DORINFO1.DEF", DropFileText(local));
        Dir.Write("DRAV.DAT", RecordBytes(BannerLine, "", "") + RecordBytes(BannerLine, "John Smith", "QUIMBY"));
    }

    // The door, then its exit code into exit.txt; the window stays open.
    std::string Command() const
    {
        return std::string(DRAV_BINARY) + " --local; echo $? > exit.txt; sleep 60";
    }

    // The exit code the door left, or -1 when none came in time.
    int ExitCode(int timeoutMs = 5000) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!Dir.Exists("exit.txt") || Dir.Read("exit.txt").empty()) {
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::atoi(Dir.Read("exit.txt").c_str());
    }
};

TEST_F(LocalSession, TheSysOpSeesTheAnswerAndTypesIt)
{
    TmuxWindow window(Dir.Path, Command());
    ASSERT_TRUE(window.Started);
    ASSERT_TRUE(window.WaitFor("SysOp, Correct Name is: QUIMBY")) << window.Screen();
    const std::string screen = window.Screen();
    EXPECT_NE(screen.find("(User Cannot See This)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Local"), std::string::npos) << screen;
    EXPECT_NE(screen.find("John Smith"), std::string::npos) << screen;
    window.Run("send-keys -t door quimby Enter");
    EXPECT_EQ(ExitCode(), ExitVerified) << window.Screen();
}

// The SysOp's window closed: the session ends at once, unverified, as a
// hang-up ends a caller's.
TEST_F(LocalSession, AClosedWindowEndsItAtOnce)
{
    // The door in the window's own process, so that closing it hangs up on
    // the door itself.
    TmuxWindow window(Dir.Path, "echo $$ > pid.txt; exec " + std::string(DRAV_BINARY) + " --local");
    ASSERT_TRUE(window.Started);
    ASSERT_TRUE(window.WaitFor("Tries Left to Get it Right")) << window.Screen();
    const pid_t door = std::atoi(Dir.Read("pid.txt").c_str());
    ASSERT_GT(door, 0);
    const auto start = std::chrono::steady_clock::now();
    window.Run("kill-server");
    while (kill(door, 0) == 0 && std::chrono::steady_clock::now() < start + std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took.count(), 3000);
    const std::string log = Dir.Read("DRAV.LOG");
    EXPECT_EQ(log.find("Correct Maiden Name"), std::string::npos) << log;
}

} // namespace
