// The local console on the controlling terminal: draws the screen grid with
// ncursesw and reads the keyboard as PC keys, decoding the terminal's bytes
// itself so that keys do not depend on what TERM describes. The terminal is taken over only
// at the first refresh or key test, when it is known whether the session is
// remote; when the terminal is the caller's own line, or there is none, the
// console is headless: the grid is kept, drawn nowhere, and there are no keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/interfaces.h"
#include "platform/keydecoder.h"
#include "platform/screen.h"

struct screen;

class TerminalConsole final : public ConsoleView, public Keyboard {
public:
    // remoteSession: true once the link serves a caller.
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
    // Opens /dev/tty when this program may use it; -1 otherwise.
    int OpenTerminal();
    void Start();
    void Draw();
    // The keys the terminal has sent into keys_, without waiting except for
    // the rest of a key already begun. False when no key came.
    bool TakeKey();
    // One read of what the terminal sends within the time into the decoder:
    // 1 when bytes came, 0 when none came, -1 when a signal came first.
    int ReadWaiting(int timeoutMs);
    void NoteSize();
    [[noreturn]] void WaitForEnd();
    void WriteFinalScreen(int fd, int colourMode, int bells);

    std::function<bool()> remote_;
    ProgramHost* host_ = nullptr;
    State state_ = State::Undecided;
    screen* screen_ = nullptr;
    int fd_ = -1;
    int colourMode_ = 0;  // 16, 8, or 0 for none
    int monoProbe_ = -1;  // -1 not asked yet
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
