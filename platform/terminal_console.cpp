#include "platform/terminal_console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/signals.h"

namespace {

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) as curses colours.
constexpr short CursesColour[8] = {
    COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
    COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

} // namespace

bool StandardInputIsControllingTerminal()
{
    pid_t session = tcgetsid(STDIN_FILENO);
    return session != -1 && session == getsid(0);
}

TerminalConsole::TerminalConsole(std::function<bool()> remoteSession)
    : remote_(std::move(remoteSession))
{
}

int TerminalConsole::OpenTerminal()
{
    // In a remote session the controlling terminal may be the caller's line.
    if (remote_ && remote_() && StandardInputIsControllingTerminal())
        return -1;
    return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void TerminalConsole::Start()
{
    if (state_ != State::Undecided)
        return;
    state_ = State::Headless;
    int fd = OpenTerminal();
    if (fd < 0)
        return;
    int inFd = dup(fd);
    FILE* out = fdopen(fd, "w");
    FILE* in = inFd >= 0 ? fdopen(inFd, "r") : nullptr;
    screen_ = out && in ? newterm(nullptr, out, in) : nullptr;
    if (!screen_) {
        if (out) fclose(out); else close(fd);
        if (in) fclose(in); else if (inFd >= 0) close(inFd);
        return;
    }
    set_term(screen_);
    fd_ = fd;
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    set_escdelay(25);
    curs_set(1);
    colourMode_ = 0;
    if (has_colors() && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS >= 128)
            colourMode_ = 16;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            colourMode_ = 8;
    }
    if (colourMode_) {
        // Pair 0 is black on black, like the rest of a blank PC screen.
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < colourMode_; ++fg) {
                int pair = bg * colourMode_ + fg;
                if (pair == 0)
                    continue;
                short colour = static_cast<short>(CursesColour[fg & 7] + (fg >= 8 ? 8 : 0));
                init_pair(static_cast<short>(pair), colour, CursesColour[bg]);
            }
    }
    state_ = State::Active;
    redraw_ = true;
}

void TerminalConsole::Draw()
{
    bool changed = redraw_ || drawnX_ != Screen.CursorX || drawnY_ != Screen.CursorY ||
                   std::memcmp(drawn_, Screen.Cells, sizeof drawn_) != 0;
    if (!changed && !beep_)
        return;
    if (redraw_)
        clearok(curscr, TRUE);
    for (int y = 0; y < ScreenRows; ++y) {
        // The bar ticks every second: rebuild only the rows that changed.
        if (!redraw_ && std::memcmp(drawn_[y], Screen.Cells[y], sizeof drawn_[y]) == 0)
            continue;
        cchar_t row[ScreenColumns];
        for (int x = 0; x < ScreenColumns; ++x) {
            const ScreenCell& cell = Screen.Cells[y][x];
            int fg = cell.Attr & 0x0F;
            int bg = (cell.Attr >> 4) & 0x07;
            attr_t attrs = (cell.Attr & 0x80) ? A_BLINK : A_NORMAL;
            short pair = 0;
            if (colourMode_ == 16) {
                pair = static_cast<short>(bg * 16 + fg);
            } else if (colourMode_ == 8) {
                pair = static_cast<short>(bg * 8 + (fg & 7));
                if (fg >= 8)
                    attrs |= A_BOLD;
            } else {
                if (fg >= 8)
                    attrs |= A_BOLD;
                if (bg != 0)
                    attrs |= A_REVERSE;
            }
            wchar_t glyph[2] = {static_cast<wchar_t>(cell.Char == 0 ? U' ' : Cp437ToUnicode(cell.Char)), 0};
            setcchar(&row[x], glyph, attrs, pair, nullptr);
        }
        mvwadd_wchnstr(stdscr, y, 0, row, ScreenColumns);
    }
    int cy = Screen.CursorY < 1 ? 0 : (Screen.CursorY > ScreenRows ? ScreenRows - 1 : Screen.CursorY - 1);
    int cx = Screen.CursorX < 1 ? 0 : (Screen.CursorX > ScreenColumns ? ScreenColumns - 1 : Screen.CursorX - 1);
    wmove(stdscr, cy, cx);
    if (beep_)
        beep();
    beep_ = false;
    wrefresh(stdscr);
    std::memcpy(drawn_, Screen.Cells, sizeof drawn_);
    drawnX_ = Screen.CursorX;
    drawnY_ = Screen.CursorY;
    redraw_ = false;
}

void TerminalConsole::Refresh()
{
    Start();
    if (state_ != State::Active) {
        beep_ = false;
        return;
    }
    Draw();
}

void TerminalConsole::Beep() { beep_ = true; }

bool TerminalConsole::Monochrome()
{
    if (state_ == State::Active)
        return COLORS < 8;
    if (monoProbe_ < 0) {
        // Asked before the screen is taken over: read the terminal's
        // description without touching the terminal.
        monoProbe_ = 0;
        int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        int error = 0;
        if (fd >= 0 && setupterm(nullptr, fd, &error) == OK) {
            monoProbe_ = tigetnum(const_cast<char*>("colors")) < 8 ? 1 : 0;
            del_curterm(cur_term);
        }
        if (fd >= 0)
            close(fd);
    }
    return monoProbe_ == 1;
}

bool TerminalConsole::Present()
{
    Start();
    return state_ == State::Active;
}

int TerminalConsole::InputFd()
{
    return state_ == State::Active ? fd_ : -1;
}

bool TerminalConsole::TakeKey()
{
    wint_t ch = 0;
    int kind = wget_wch(stdscr, &ch);
    if (kind == ERR)
        return false;
    std::string bytes;
    if (kind == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
            redraw_ = true;
            return false;
        }
        bytes = PcKeyBytes(static_cast<int>(ch), true, false);
    } else if (ch == 27) {
        // The terminal library has waited its short Esc delay: a key that is
        // already here came with the Esc (Alt), otherwise the Esc is alone.
        wint_t next = 0;
        int nextKind = wget_wch(stdscr, &next);
        if (nextKind == ERR)
            bytes.assign(1, 27);
        else
            bytes = PcKeyBytes(static_cast<int>(next), nextKind == KEY_CODE_YES, true);
    } else {
        bytes = PcKeyBytes(static_cast<int>(ch), false, false);
    }
    keys_ += bytes;
    return !bytes.empty();
}

bool TerminalConsole::KeyPressed()
{
    Start();
    if (!keys_.empty())
        return true;
    if (state_ != State::Active)
        return false;
    TakeKey();
    return !keys_.empty();
}

uint8_t TerminalConsole::ReadKey()
{
    Refresh();
    while (keys_.empty()) {
        EndIfTerminationRequested();
        if (state_ != State::Active)
            WaitForEnd();
        if (TakeKey())
            break;
        if (redraw_)
            Draw();
        pollfd p[2] = {{fd_, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
        int ready = poll(p, p[1].fd >= 0 ? 2 : 1, -1);
        DrainSignalWake();
        // A hung-up terminal stays readable with nothing to read: once the
        // keys it still held are taken, it is gone.
        if (ready > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !TakeKey())
            TerminalLost();
    }
    uint8_t key = static_cast<uint8_t>(keys_[0]);
    keys_.erase(0, 1);
    return key;
}

void TerminalConsole::WaitForEnd()
{
    // No keyboard will ever answer: wait for the end of the program.
    for (;;) {
        EndIfTerminationRequested();
        if (HangupSignalled() && Host)
            Host->Exit(0);
        pollfd p{SignalWakeFd(), POLLIN, 0};
        poll(&p, p.fd >= 0 ? 1 : 0, -1);
        DrainSignalWake();
    }
}

void TerminalConsole::TerminalLost()
{
    if (state_ == State::Active)
        endwin();
    state_ = State::Headless;
    fd_ = -1;
}

void TerminalConsole::LinkServed()
{
    if (state_ == State::Active && StandardInputIsControllingTerminal()) {
        // Taken over too early: it is the caller's line. Let it go.
        endwin();
        state_ = State::Headless;
        fd_ = -1;
    }
}

void TerminalConsole::WriteFinalScreen(int fd)
{
    int lastRow = Screen.CursorY < 1 ? 0 : (Screen.CursorY > ScreenRows ? ScreenRows : Screen.CursorY);
    std::string text;
    bool any = false;
    for (int row = 1; row <= lastRow; ++row) {
        std::string line = ScreenRowText(row);
        size_t end = line.find_last_not_of(std::string(" \0", 2));
        line.resize(end == std::string::npos ? 0 : end + 1);
        any = any || !line.empty();
        // The cursor row ends the text; the shell's prompt follows on it when
        // it is empty, as DOS's did.
        if (row == lastRow && line.empty())
            break;
        text += Cp437ToUtf8(line);
        text += '\n';
    }
    if (!any)
        return;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && !(n < 0 && errno == EINTR))
            break;
        if (n > 0)
            done += static_cast<size_t>(n);
    }
}

void TerminalConsole::Restore()
{
    if (state_ == State::Active) {
        Draw();
        endwin();
        WriteFinalScreen(fd_);
        state_ = State::Headless;
        fd_ = -1;
        return;
    }
    if (state_ == State::Undecided) {
        // Never drawn (a usage screen, say): the text still belongs on the
        // terminal.
        state_ = State::Headless;
        int fd = OpenTerminal();
        if (fd >= 0) {
            WriteFinalScreen(fd);
            close(fd);
        }
    }
}
