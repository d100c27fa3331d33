// The local console on the controlling terminal: draws the screen grid with
// ncursesw and reads the keyboard as PC keys, decoding the terminal's bytes
// itself so that keys do not depend on what TERM describes. The terminal is
// taken over only at the first refresh or key test. A door never takes the
// terminal on its standard input or output, which is the caller's line,
// unless the SysOp asked for a local session (SetSysOpConsole); with no other
// terminal the console is headless: the grid is kept, drawn nowhere, and
// there are no keys. A door's screens from before any session then go to
// the caller's terminal at the end as plain code page 437 text.
// A program that never serves a caller, and a door's local session, take the
// terminal at the first need, and when there is no controlling terminal (run
// through su, say) use the one on standard input and output. The terminal is
// opened once and its description file read once: what is asked of the
// description before the take-over is read from the file's bytes, and the
// library is handed those same bytes for its screen. When there is no
// description to be had, the screen is drawn for a plain ANSI terminal and a
// note says so after exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/interfaces.h"
#include "platform/keydecoder.h"
#include "platform/screen.h"
#include "platform/terminfo_file.h"

struct screen;

class TerminalConsole final : public ConsoleView, public Keyboard {
public:
    // remoteSession: true once the link serves a caller; empty for a
    // program that never serves one.
    explicit TerminalConsole(std::function<bool()> remoteSession);
    // What ends the program when a key is waited for with no keyboard left
    // and the line hangs up.
    void SetHost(ProgramHost* host) { host_ = host; }

    void Refresh() override;
    void Beep() override;
    bool Monochrome() override;
    bool KeyPressed() override;
    uint8_t ReadKey() override;
    bool Present() override;
    std::string DescribeLocalScreen() override;
    void SetSysOpConsole(bool sysop) override;

    // The descriptor to watch for keys, -1 when headless.
    int InputFd();
    // Keys read from the terminal and not yet handed out.
    bool KeysBuffered() const { return !keys_.empty(); }
    // The link has just answered: let go of the terminal if it is the line.
    void LinkServed();
    // The terminal was hung up or failed: headless from now on.
    void TerminalLost();
    // For the ending: the terminal left as found, then the bells not yet
    // sounded and the final screen down to the cursor row, in its colours.
    void Restore();

private:
    enum class State { Undecided, Active, Headless };
    // False while the terminal is the caller's own line.
    bool MayUseTerminal();
    // The terminal, opened on the first call; -1 when there is none.
    int OpenedTerminal();
    // The terminal's description file, read on the first call; null when
    // the library is left to find and read it.
    const TerminfoDescription* ReadOwnDescription();
    // The description loaded into the library before the terminal is taken
    // over, on the first call; false when there is none.
    bool HaveDescription();
    void Start();
    // Draws with the built-in description; the note for after the exit.
    screen* StartPlain(FILE* out, FILE* in);
    void Draw();
    // The keys the terminal has sent into keys_, without waiting except for
    // the rest of a key already begun. False when no key came.
    bool TakeKey();
    // One read of what the terminal sends within the time into the decoder:
    // 1 when bytes came, 0 when none came, -1 when a signal came first.
    int ReadWaiting(int timeoutMs);
    void NoteSize();
    [[noreturn]] void WaitForEnd();
    void WriteFinalScreen(int fd, int colourMode, int bells, const std::string& note);
    // The screen down to the cursor row as code page 437 text, CR LF line
    // ends, no escapes: for a caller whose terminal is not known.
    void WriteCallerScreen(int fd);

    std::function<bool()> remote_;
    ProgramHost* host_ = nullptr;
    bool sysop_ = false;  // a door's local session: the terminal is the SysOp's
    State state_ = State::Undecided;
    screen* screen_ = nullptr;
    bool opened_ = false;
    int fd_ = -1;
    int openError_ = 0;   // errno of a failed opening of the terminal
    int describedState_ = -1;  // -1 not loaded yet, 0 none, 1 loaded
    int ownState_ = -1;  // -1 not read yet, 0 left to the library, 1 read
    TerminfoDescription own_;
    std::string plainNote_;  // set when drawn with the built-in description
    int colourMode_ = 0;  // 16, 8, or 0 for none
    int bells_ = 0;  // bells written and not yet sounded
    bool redraw_ = true;
    int rows_ = 0, columns_ = 0;  // the terminal's size when last drawn
    ScreenCell drawn_[ScreenRows][ScreenColumns];
    int drawnX_ = 0, drawnY_ = 0;
    KeyDecoder decoder_;
    std::string keys_;
};

// Standard input is the controlling terminal of this process.
bool StandardInputIsControllingTerminal();
// Everything written, unless the descriptor fails.
void WriteAllTo(int fd, const std::string& text);
