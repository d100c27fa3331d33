// The real console, keyboard and program end, each run in a child process on
// a pseudo-terminal of its own: the local screen drawn as glyphs, keys as PC
// keys, the terminal left as found with the last screen readable, and the
// caller's line never drawn on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/install.h"
#include "platform/interfaces.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "tests/platform/terminal_child.h"
#include "tests/fakes/fakes.h"

namespace {

void ExpectSettingsAsFound(const termios& before, const termios& after)
{
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// The keys of the common terminals arrive as PC keys whatever TERM describes:
// a SysOp's terminal and TERM often disagree.
TEST(TerminalTest, KeysArriveAsPcKeysWhateverTermSays)
{
    for (const char* term : {"xterm", "xterm-256color", "linux"}) {
        TerminalChild child({.Term = term}, [] {
            InstallSysOpConsole();
            Host->SetBreakCheck(false);
            Clk->Delay(0);  // takes the terminal over
            ReportToParent("ready\n");
            std::string keys;
            while (keys.size() < 46)
                keys += static_cast<char>(Kbd->ReadKey());
            ReportToParent("keys " + keys + "\n");
            Host->Exit(0);
        });
        ASSERT_TRUE(child.AwaitReport("ready")) << term;
        child.Type("a\r\n\t\x7f\x03");            // a Enter Ctrl-J Tab Backspace Ctrl-C
        child.Type("\x1bOA\x1bOB\x1b[D\x1b[C");    // Up Down Left Right
        child.Type("\x1bOH\x1b[F\x1b[5~\x1b[6~");  // Home End PgUp PgDn
        child.Type("\x1b[1~\x1b[4~\x1b[[A\x1b[11~"); // Home End F1 F1 as PuTTY, Linux, VT220
        child.Type("\x1b[2~\x1b[3~\x1bOP\x1b[24~"); // Ins Del F1 F12
        child.Type("\x1b[1;5A\x1b[200~");           // Ctrl-Up as Up; an unknown sequence
        child.Type("\xc3\xa9\xe2\x96\x91");        // e acute, light shade
        child.Type("\x1b" "x");                    // Alt-x
        child.Type("\x1b");                        // a lone Esc...
        usleep(500'000);  // well past the Esc delay, even on a loaded machine
        child.Type("z");                           // ...then a key of its own
        ASSERT_TRUE(child.AwaitReport("\n", 5000) && child.AwaitReport("keys", 5000)) << child.Report;
        ASSERT_EQ(child.Finish(), 0) << term;
        std::string expected = std::string("keys a\r\n\t\b\x03") +
                               std::string("\0H\0P\0K\0M", 8) + std::string("\0G\0O\0I\0Q", 8) +
                               std::string("\0G\0O\0;\0;", 8) + std::string("\0R\0S\0;\0\x86", 8) +
                               std::string("\0H", 2) + "\x82\xb0" + std::string("\0\x2d", 2) + "\x1bz\n";
        size_t at = child.Report.find("keys");
        ASSERT_NE(at, std::string::npos) << term;
        EXPECT_EQ(HexBytes(child.Report.substr(at)), HexBytes(expected)) << term;
    }
}

// Esc with a key right behind it is Alt with that key, as terminals send it:
// the PC's Alt code, or nothing, but never an Esc that would end a browser
// or throw a typed field away. A sequence too long to be a key goes whole.
TEST(TerminalTest, AltWithAKeyIsNeverEsc)
{
    TerminalChild child({.Term = "xterm"}, [] {
        InstallSysOpConsole();
        Host->SetBreakCheck(false);
        Clk->Delay(0);
        ReportToParent("ready\n");
        std::string keys;
        while (keys.empty() || keys.back() != 'z')
            keys += static_cast<char>(Kbd->ReadKey());
        ReportToParent("keys " + keys + "\n");
        Host->Exit(0);
    });
    ASSERT_TRUE(child.AwaitReport("ready"));
    child.Type("\x1b" "1\x1b" ".\x1b" "\r\x1b" "\t\x1b" "\x7f"); // Alt with 1 . Enter Tab Backspace
    child.Type("\x1b\x1b[A\x1b" "]\x1b" "\xc3\xa9");            // Alt-Up as rxvt; Alt-] and Alt-e acute: none
    child.Type("\x1b[" + std::string(40, '1') + "~");            // no key, dropped whole
    child.Type("z");
    ASSERT_TRUE(child.AwaitReport("\n", 5000) && child.AwaitReport("keys", 5000)) << child.Report;
    ASSERT_EQ(child.Finish(), 0);
    std::string expected = "keys " + std::string("\0\x78\0\x34\0\x1c\0\xa5\0\x0e\0\x98", 12) + "z\n";
    size_t at = child.Report.find("keys");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(HexBytes(child.Report.substr(at)), HexBytes(expected));
}

// A key whose bytes the terminal sends in two reads, the rest just after the
// Esc, is still one key: Esc, a pause of 5 ms (the escape delay is about
// 25 ms), then "[A" is Up, not Esc and two letters. A round whose pause the
// machine stretched towards the delay proves nothing and is tried again.
TEST(TerminalTest, TheRestOfAKeyFollowingWithinTheEscapeDelayCompletesIt)
{
    using Clock = std::chrono::steady_clock;
    TerminalChild child({}, [] {
        InstallSysOpConsole();
        Host->SetBreakCheck(false);
        Clk->Delay(0);  // takes the terminal over
        ReportToParent("ready\n");
        for (;;)
            ReportToParent(HexBytes(std::string(1, static_cast<char>(Kbd->ReadKey()))));
    });
    ASSERT_TRUE(child.AwaitReport("ready\n"));
    const auto pause = std::chrono::milliseconds(5);
    int judged = 0;
    for (int round = 0; round < 10 && judged < 3; ++round) {
        size_t mark = child.Report.size();
        Clock::time_point start = Clock::now();
        child.Type("\x1b");
        std::this_thread::sleep_until(start + pause);
        child.Type("[A");
        auto gap = Clock::now() - start;
        // Up ends in 48 ("H"), the key taken apart in 41 ("A").
        std::string keys;
        for (int i = 0; i < 300; ++i) {
            child.Collect(10);
            keys = child.Report.substr(mark);
            if (keys.ends_with("48 ") || keys.ends_with("41 "))
                break;
        }
        if (gap > std::chrono::milliseconds(15))
            continue;
        ++judged;
        EXPECT_EQ(keys, "00 48 ") << "round " << round;
    }
    EXPECT_EQ(judged, 3) << "the machine never paused briefly enough";
}

// A byte that is not UTF-8 never holds back the keys typed after it.
TEST(TerminalTest, AnInvalidByteDoesNotStallTheKeysAfterIt)
{
    TerminalChild child({}, [] {
        InstallSysOpConsole();
        Host->SetBreakCheck(false);
        Clk->Delay(0);
        ReportToParent("ready\n");
        for (int i = 0; i < 4; ++i) {
            std::string keys;
            for (int n = i == 2 ? 4 : 2; n > 0; --n)
                keys += static_cast<char>(Kbd->ReadKey());
            ReportToParent(HexBytes(keys) + "\n");
        }
        Host->Exit(0);
    });
    ASSERT_TRUE(child.AwaitReport("ready"));
    // Each is typed only once the keys before it have come through.
    const char* typed[] = {"\xff" "a", "\xc3" "b", "\xed\xa0\x80" "c", "\xc3"};
    const char* keys[] = {"FF 61 \n", "C3 62 \n", "ED A0 80 63 \n", "C3 64 \n"};
    for (int i = 0; i < 4; ++i) {
        child.Type(typed[i]);
        if (i == 3) {
            usleep(300'000);  // a lone lead byte at the end, nothing after it for a while
            child.Type("d");
        }
        EXPECT_TRUE(child.AwaitReport(keys[i], 3000)) << i << ": " << child.Report;
    }
    EXPECT_EQ(child.Finish(), 0);
}

// Every bell written to the local screen is one BEL on the terminal, however
// many come between two refreshes, before the take-over or at the very end.
TEST(TerminalTest, EveryBellSounds)
{
    TerminalChild child({}, [] {
        InstallSysOpConsole();
        ConWrite("\a\a");  // before the terminal is taken over
        Clk->Delay(0);
        ConWrite("\a\a\a");
        Clk->Delay(0);
        Clk->Delay(0);  // nothing new: no bell
        ConWrite("x\a");
        Clk->IdleWait();
        ConWrite("\a\a\a");  // never waited for: sounded at the end
        Host->Exit(0);
    });
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(std::count(child.Terminal.begin(), child.Terminal.end(), '\a'), 9) << HexBytes(child.Terminal);
}

TEST(TerminalTest, TheScreenIsDrawnAsGlyphsInColourAndLeftReadable)
{
    TerminalChild child({.Term = "xterm-256color"}, [] {
        InstallSysOpConsole();
        ReportToParent(View->Monochrome() ? "mono\n" : "colour\n");
        ConSetAttr(0x1E);  // yellow on blue
        ConWrite("Hello \x01 \xb0\xc4\xdb");
        ConWriteLn();
        ConSetAttr(0x07);
        ConWrite("not drawn before the wait");
        ReportToParent("written\n");
        // Long enough for the parent to look, even on a loaded machine.
        usleep(1'000'000);
        Clk->Delay(0);
        ReportToParent("drawn\n");
        ConWriteLn();
        ConWrite("Usage: last words");
        ConWriteLn();
        VideoPut(1, 25, 'S', 0x70);  // below the cursor: not kept
        Host->Exit(5);
    });
    ASSERT_TRUE(child.AwaitReport("written"));
    child.Collect(200);  // what a draw would have sent by now has come
    EXPECT_EQ(child.Terminal.find("not drawn"), std::string::npos) << "drawn before a wait";
    ASSERT_TRUE(child.AwaitReport("drawn"));
    EXPECT_EQ(child.Finish(), 5);
    EXPECT_NE(child.Report.find("colour"), std::string::npos);
    const std::string& out = child.Terminal;
    EXPECT_NE(out.find("Hello \u263A \u2591\u2500\u2588"), std::string::npos);
    EXPECT_NE(out.find("\x1b[93m"), std::string::npos) << "bright yellow as colour 11";
    EXPECT_NE(out.find("\x1b[44m"), std::string::npos) << "blue background";
    // After the terminal was given back, the final screen down to the cursor,
    // in its colours, plain again at each line end.
    size_t restored = out.rfind("\x1b[?1049l");
    ASSERT_NE(restored, std::string::npos);
    std::string after = out.substr(restored);
    EXPECT_NE(after.find("\x1b[93m\x1b[44mHello \u263A \u2591\u2500\u2588\x1b(B\x1b[m\r\n"
                         "not drawn before the wait\r\nUsage: last words\r\n"),
              std::string::npos)
        << after;
    EXPECT_EQ(after.find("S\r\n"), std::string::npos);
    ExpectSettingsAsFound(child.Initial, child.TerminalSettings());
}

TEST(TerminalTest, BrightColoursAreBoldOnAnEightColourTerminal)
{
    TerminalChild child({.Term = "xterm"}, [] {
        InstallSysOpConsole();
        ConSetAttr(0x0E);
        ConWrite("Bright");
        Clk->Delay(0);
        Host->Exit(0);
    });
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.Terminal.find("\x1b[93m"), std::string::npos);
    EXPECT_NE(child.Terminal.find("\x1b[33m"), std::string::npos);
    EXPECT_NE(child.Terminal.find(";1m"), std::string::npos) << "bold";
}

TEST(TerminalTest, MonochromeIsATerminalOfFewerThanEightColours)
{
    for (const char* term : {"xterm-mono", "xterm"}) {
        TerminalChild child({.Term = term}, [] {
            InstallRealPlatform();
            ReportToParent(View->Monochrome() ? "mono" : "colour");
            Host->Exit(0);
        });
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.Report, std::string(term) == "xterm-mono" ? "mono" : "colour") << term;
    }
}

// A screen shown and left without any wait (a usage screen, say) is never
// drawn, yet reaches the terminal at the end with its bells and in its
// colours, as the terminal shows them, and the terminal is as found.
TEST(TerminalTest, AScreenShownWithoutAnyWaitArrivesInColourWithItsBells)
{
    struct Case {
        const char* Term;
        std::string Bytes;
    };
    const std::string rule = "\u2500\u2500";
    const Case cases[] = {
        {"xterm-256color", "\a\a\a\x1b[97mDRAV \x1b(B\x1b[musage \x1b[34m" + rule +
                               " \x1b(B\x1b[m\x1b[93m\x1b[44m!\x1b(B\x1b[m\r\nplain\r\n"},
        {"xterm", "\a\a\a\x1b[1mDRAV \x1b(B\x1b[musage \x1b[34m" + rule +
                      " \x1b(B\x1b[m\x1b[1m\x1b[33m\x1b[44m!\x1b(B\x1b[m\r\nplain\r\n"},
        {"xterm-mono", "\a\a\a\x1b[1mDRAV \x1b[musage " + rule + " \x1b[1m\x1b[7m!\x1b[m\r\nplain\r\n"},
        {"no-such-terminal", "\a\a\aDRAV usage " + rule + " !\r\nplain\r\n"},
    };
    for (const Case& c : cases) {
        TerminalChild child({.Term = c.Term}, [] {
            InstallSysOpConsole();
            ConWrite("\a\a\a");
            ConSetAttr(0x0F);
            ConWrite("DRAV");
            ConSetAttr(0x07);
            ConWrite(" usage ");
            ConSetAttr(0x01);
            ConWrite("\xc4\xc4");
            ConSetAttr(0x07);
            ConWrite(" ");
            ConSetAttr(0x1E);
            ConWriteLn("!");
            ConSetAttr(0x07);
            ConWriteLn("plain");
            Host->Exit(0);
        });
        EXPECT_EQ(child.Finish(), 0) << c.Term;
        EXPECT_EQ(HexBytes(child.Terminal), HexBytes(c.Bytes)) << c.Term << "\n" << child.Terminal;
        ExpectSettingsAsFound(child.Initial, child.TerminalSettings());
    }
}

TEST(TerminalTest, ARunTimeErrorRestoresTheTerminalAndReportsOnStandardError)
{
    TerminalChild child({}, [] {
        InstallSysOpConsole();
        ConWriteLn("before the error");
        Clk->Delay(0);
        Host->RunTimeError(2);
    });
    EXPECT_EQ(child.Finish(), 2);
    EXPECT_EQ(child.Errors, "Runtime error 2\n");
    EXPECT_NE(child.Terminal.find("before the error\r\n"), std::string::npos);
    ExpectSettingsAsFound(child.Initial, child.TerminalSettings());
}

TEST(TerminalTest, TerminationEndsAKeyWaitWithTheTerminalRestored)
{
    TerminalChild child({}, [] {
        InstallSysOpConsole();
        Host->SetBreakCheck(false);
        ConWriteLn("waiting");
        Clk->Delay(0);
        ReportToParent("ready\n");
        uint8_t key = Kbd->ReadKey();
        ReportToParent(std::string("key ") + static_cast<char>(key) + "\n");
        Kbd->ReadKey();
        ReportToParent("not ended\n");
        Host->Exit(9);
    });
    ASSERT_TRUE(child.AwaitReport("ready"));
    // Ctrl-Break is off: interrupt and quit do not end the program.
    kill(child.Pid, SIGINT);
    kill(child.Pid, SIGQUIT);
    child.Type("k");
    ASSERT_TRUE(child.AwaitReport("key k"));
    kill(child.Pid, SIGTERM);
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.Report.find("not ended"), std::string::npos);
    ExpectSettingsAsFound(child.Initial, child.TerminalSettings());
}

// The BBS ends the door: the caller is being cut off, so what the link still
// holds for the caller is dropped, not sent after the ending began.
TEST(TerminalTest, TerminationDropsWhatTheCallerWasNotSent)
{
    TerminalChild child({.Line = ChildLine::Socket}, [] {
        InstallRealPlatform();
        Host->SetBreakCheck(false);
        if (Link->Initialise(0) != FossilSignature)
            _exit(2);
        for (char c : std::string("sent"))
            Link->Transmit(0, static_cast<uint8_t>(c));
        Link->FlushOutput(0);
        for (char c : std::string("unsent"))
            Link->Transmit(0, static_cast<uint8_t>(c));
        ReportToParent("waiting\n");
        // The local keyboard's wait leaves the link's buffer as it is.
        Kbd->ReadKey();
        _exit(3);
    });
    ASSERT_TRUE(child.AwaitReport("waiting\n"));
    kill(child.Pid, SIGTERM);
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.Line, "sent");
}

TEST(TerminalTest, TheCallersOwnTerminalIsNeverDrawnOn)
{
    // A BBS that starts the door on the caller's pty, which is also the
    // door's controlling terminal: the caller sees only what is sent. The
    // terminal is never taken over, not even by a refresh before the link
    // answered.
    for (bool takenOverFirst : {false, true}) {
        SCOPED_TRACE(takenOverFirst ? "a refresh before the link answered" : "link first");
        TerminalChild child({}, [takenOverFirst] {
            InstallRealPlatform();
            if (takenOverFirst) {
                ConWriteLn("BEFORE THE LINK");
                Clk->Delay(0);
            }
            if (Link->Initialise(0) != FossilSignature)
                ReportToParent("no answer\n");
            ConWriteLn("LOCAL SCREEN ONLY\a");
            Clk->Delay(0);
            ReportToParent(Kbd->Present() ? "keyboard\n" : "headless\n");
            ReportToParent(Kbd->KeyPressed() ? "key\n" : "no key\n");
            for (char c : std::string("Hi\r\n"))
                Link->Transmit(0, static_cast<uint8_t>(c));
            Clk->Delay(0);
            Host->Exit(0);
        });
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.Report, "headless\nno key\n");
        EXPECT_EQ(HexBytes(child.Terminal), HexBytes("Hi\r\n"));
        ExpectSettingsAsFound(child.Initial, child.TerminalSettings());
    }
}

TEST(TerminalTest, ARemoteSessionIsWatchedOnAnotherTerminal)
{
    TerminalChild child({.Line = ChildLine::Socket}, [] {
        InstallRealPlatform();
        if (Link->Initialise(0) != FossilSignature)
            ReportToParent("no answer\n");
        ConWriteLn("SYSOP VIEW");
        Link->Transmit(0, 'Z');
        Clk->Delay(0);
        ReportToParent(Kbd->Present() ? "keyboard\n" : "headless\n");
        Host->Exit(0);
    });
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.Report, "keyboard\n");
    EXPECT_EQ(child.Line, "Z");
    EXPECT_NE(child.Terminal.find("SYSOP VIEW"), std::string::npos);
}

// With no controlling terminal the door has no local screen, even when its
// standard input and output are a terminal: that terminal is the caller's.
TEST(TerminalTest, WithoutATerminalTheScreenIsHeadless)
{
    for (ChildLine line : {ChildLine::Socket, ChildLine::Terminal}) {
        const bool socket = line == ChildLine::Socket;
        SCOPED_TRACE(socket ? "a socket line" : "a terminal line");
        TerminalChild child({.ControllingTerminal = false, .Line = line}, [] {
            InstallRealPlatform();
            Link->Initialise(0);
            ConWriteLn("NOWHERE");
            Clk->Delay(0);
            ReportToParent(Kbd->Present() ? "keyboard " : "headless ");
            ReportToParent(View->Monochrome() ? "mono" : "colour");
            Link->Transmit(0, 'Z');
            Host->Exit(0);
        });
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.Report, "headless colour");
        // Only what was sent reaches the terminal line.
        EXPECT_EQ(socket ? child.Line : child.Terminal, "Z");
        if (socket) {
            EXPECT_EQ(child.Terminal, "");
        }
    }
}

// A hung-up terminal stays readable with nothing to read. Neither a key wait
// nor the idle wait may take that for keys: the console goes headless, and
// the program ends on the hang-up instead of spinning.
TEST(TerminalTest, AHungUpTerminalEndsTheKeyWait)
{
    TerminalChild child({}, [] {
        InstallRealPlatform();
        Clk->Delay(0);  // takes the terminal over
        ReportToParent("ready\n");
        Kbd->ReadKey();
        ReportToParent("key\n");
        Host->Exit(7);
    });
    ASSERT_TRUE(child.AwaitReport("ready"));
    close(child.Master);
    child.Master = -1;
    EXPECT_EQ(child.Finish(3000), 0);
    EXPECT_EQ(child.Report, "ready\n");
}

TEST(TerminalTest, AHungUpTerminalIsLetGoByTheIdleWait)
{
    TerminalChild child({}, [] {
        InstallRealPlatform();
        Clk->Delay(0);
        ReportToParent("ready\n");
        while (!HangupSignalled())
            usleep(10'000);
        Clk->IdleWait();
        ReportToParent(Kbd->Present() ? "keyboard\n" : "headless\n");
        Host->Exit(0);
    });
    ASSERT_TRUE(child.AwaitReport("ready"));
    close(child.Master);
    child.Master = -1;
    EXPECT_EQ(child.Finish(3000), 0);
    EXPECT_EQ(child.Report, "ready\nheadless\n");
}

} // namespace
