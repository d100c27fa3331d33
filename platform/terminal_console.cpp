#include "platform/terminal_console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/cp437.h"
#include "platform/plain_terminal.h"
#include "platform/signals.h"
#include "platform/terminfo_file.h"
#include "platform/trusted_open.h"

namespace {

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) as curses colours.
constexpr short CursesColour[8] = {
    COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
    COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

int64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// A capability of the loaded terminal description, or null.
const char* Capability(const char* name)
{
    if (!cur_term)
        return nullptr;
    char* value = tigetstr(const_cast<char*>(name));
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// A capability with a number filled in, or null.
const char* Capability(const char* name, int number)
{
    const char* value = Capability(name);
    return value ? tiparm(value, number) : nullptr;
}

// The terminal's output speed in bits a second, 0 when not known.
int OutputSpeed(int fd)
{
    static const struct {
        speed_t Code;
        int Bits;
    } Speeds[] = {
        {B50, 50}, {B75, 75}, {B110, 110}, {B134, 134}, {B150, 150}, {B200, 200},
        {B300, 300}, {B600, 600}, {B1200, 1200}, {B1800, 1800}, {B2400, 2400},
        {B4800, 4800}, {B9600, 9600}, {B19200, 19200}, {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
    };
    termios modes{};
    if (fd < 0 || tcgetattr(fd, &modes) != 0)
        return 0;
    speed_t code = cfgetospeed(&modes);
    for (const auto& s : Speeds)
        if (s.Code == code)
            return s.Bits;
    return code > B230400 ? 230400 : 0;
}

// Whether the terminal wants the padding in its capabilities, decided as
// the library decides it while it draws: not under XON/XOFF flow control,
// and only from the speed the description names, if it names one.
bool PaddingWanted(int fd)
{
    if (tigetflag(const_cast<char*>("xon")) > 0)
        return false;
    int from = tigetnum(const_cast<char*>("pb"));
    if (from == 0)
        return false;
    return from < 0 || OutputSpeed(fd) >= from;
}

std::string* CapabilityTarget = nullptr;
int PutCapabilityByte(int c)
{
    CapabilityTarget->push_back(static_cast<char>(c));
    return c;
}

// A capability as the terminal is to get it: its padding ("$<2>") made into
// the pad bytes or the delay it asks for where the terminal wants them, and
// dropped where it does not; never sent as text.
void AddCapability(std::string& out, const char* value, bool padded)
{
    if (!value)
        return;
    if (padded) {
        CapabilityTarget = &out;
        tputs(value, 1, PutCapabilityByte);
        CapabilityTarget = nullptr;
        return;
    }
    for (const char* c = value; *c; ++c) {
        if (c[0] == '$' && c[1] == '<') {
            const char* end = c + 2;
            while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/')
                ++end;
            if (*end == '>') {
                c = end;
                continue;
            }
        }
        out += *c;
    }
}

// A program with no controlling terminal (started through su, which gives
// it none) still has the SysOp's terminal on standard input and output: a
// descriptor of that terminal, open for reading and writing, or -1.
int TerminalOnStandardStreams()
{
    struct stat in {}, out {};
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || fstat(STDIN_FILENO, &in) != 0 ||
        fstat(STDOUT_FILENO, &out) != 0 || in.st_rdev != out.st_rdev)
        return -1;
    for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR)
            return fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}

// Why the built-in description was used, for the line after the exit: one
// line of the screen, with as much of the name as fits.
std::string PlainTerminalNote()
{
    const char* term = std::getenv("TERM");
    std::string why = "TERM not set";
    if (term && *term) {
        std::string name;
        for (const char* c = term; *c && name.size() < 20; ++c)
            name += (*c > ' ' && *c < 0x7F && *c != '"') ? *c : '?';
        why = "TERM \"" + name + "\" not usable";
    }
    return "Note: " + why + ": drawn for a plain ANSI terminal.";
}

// How the loaded description shows colours: 16, 8, or 0 for none.
int DescribedColourMode()
{
    if (!cur_term || !Capability("setaf") || !Capability("setab"))
        return 0;
    int colours = tigetnum(const_cast<char*>("colors"));
    return colours >= 16 ? 16 : (colours >= 8 ? 8 : 0);
}

// The escapes that give a cell's attribute after a reset. Grey on black, the
// PC's plain text, is the terminal's own plain text, so what the shell shows
// next matches it.
std::string AttributeEscapes(uint8_t attr, int colourMode, bool padded)
{
    std::string out;
    auto add = [&out, padded](const char* capability) { AddCapability(out, capability, padded); };
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    if (attr & 0x80)
        add(Capability("blink"));
    if (colourMode == 16) {
        if (fg != 7)
            add(Capability("setaf", CursesColour[fg & 7] + (fg >= 8 ? 8 : 0)));
    } else {
        if (fg >= 8)
            add(Capability("bold"));
        if (colourMode == 8 && (fg & 7) != 7)
            add(Capability("setaf", CursesColour[fg & 7]));
    }
    if (colourMode && bg != 0)
        add(Capability("setab", CursesColour[bg]));
    else if (!colourMode && bg != 0)
        add(Capability("rev"));
    return out;
}

// Short of descriptors is no missing terminal: it may well be there, and the
// program cannot go on without it.
void FailIfShortOfDescriptors(ProgramHost* host, int error)
{
    if (host && (error == EMFILE || error == ENFILE))
        host->RunTimeError(DosTooManyOpenFiles);
}

// A load of the library with TERMINFO set to the value, which the library
// takes a compiled description from; the variable is put back as found at
// once.
template <typename Load>
auto WithTerminfo(const std::string& value, Load load)
{
    const char* found = std::getenv("TERMINFO");
    std::string previous = found ? found : "";
    bool was = found != nullptr;
    setenv("TERMINFO", value.c_str(), 1);
    auto result = load();
    if (was)
        setenv("TERMINFO", previous.c_str(), 1);
    else
        unsetenv("TERMINFO");
    return result;
}

// The library's screen on the terminal, or null. It keeps a screen it could
// not set up: that is given back before anything else is tried.
screen* NewScreen(FILE* out, FILE* in)
{
    screen* first = new_prescr();
    screen* made = first ? newterm_sp(first, nullptr, out, in) : nullptr;
    if (!made && first)
        delscreen(first);
    return made;
}

// The descriptor is a terminal and the controlling terminal of this process.
bool IsControllingTerminal(int fd)
{
    pid_t session = tcgetsid(fd);
    return session != -1 && session == getsid(0);
}

// The terminal is the one on standard input or standard output. A /dev/tty
// descriptor stats as /dev/tty itself, so the controlling terminal is known
// by its session instead.
bool IsStandardStreamTerminal(int fd)
{
    struct stat terminal {};
    if (fstat(fd, &terminal) != 0)
        return false;
    for (int standard : {STDIN_FILENO, STDOUT_FILENO}) {
        if (IsControllingTerminal(standard))
            return true;
        struct stat st {};
        if (fstat(standard, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == terminal.st_rdev)
            return true;
    }
    return false;
}

} // namespace

bool StandardInputIsControllingTerminal() { return IsControllingTerminal(STDIN_FILENO); }

void WriteAllTo(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && !(n < 0 && errno == EINTR))
            break;
        if (n > 0)
            done += static_cast<size_t>(n);
    }
}

TerminalConsole::TerminalConsole(std::function<bool()> remoteSession)
    : remote_(std::move(remoteSession))
{
}

bool TerminalConsole::MayUseTerminal()
{
    if (!remote_ || sysop_)
        return true;
    // A door's terminal on its standard input or output is the caller's
    // line: on Linux the BBS's pseudo-terminal is the caller's, whatever the
    // drop file says. Another terminal, the controlling one, is the SysOp's.
    return OpenedTerminal() < 0 || !IsStandardStreamTerminal(fd_);
}

int TerminalConsole::OpenedTerminal()
{
    if (!opened_) {
        opened_ = true;
        fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        openError_ = fd_ < 0 ? errno : 0;
        // Only the SysOp's own program may take the terminal on its standard
        // input and output: a door's is the caller's line unless the SysOp
        // asked for a local session.
        if (fd_ < 0 && (!remote_ || sysop_))
            fd_ = TerminalOnStandardStreams();
    }
    return fd_;
}

void TerminalConsole::SetSysOpConsole(bool sysop)
{
    sysop_ = sysop;
    // Looked for already, for the colours: a terminal found only on the
    // standard streams (run through su) may be taken now.
    if (sysop_ && opened_ && fd_ < 0)
        fd_ = TerminalOnStandardStreams();
}

const TerminfoDescription* TerminalConsole::ReadOwnDescription()
{
    if (ownState_ < 0) {
        const char* term = std::getenv("TERM");
        ownState_ = term && ReadTerminfo(term, CurrentTerminfoEnvironment(), own_) ? 1 : 0;
    }
    return ownState_ == 1 ? &own_ : nullptr;
}

bool TerminalConsole::HaveDescription()
{
    if (describedState_ < 0) {
        describedState_ = 0;
        int error = 0;
        auto load = [this, &error] { return setupterm(nullptr, fd_, &error); };
        // The bytes already read rather than the file again; should the
        // library not take them, it is left to find the file itself.
        if (OpenedTerminal() >= 0 &&
            ((ownState_ == 1 && WithTerminfo(TerminfoHex(own_.Bytes), load) == OK) || load() == OK))
            describedState_ = 1;
    }
    return describedState_ == 1;
}

screen* TerminalConsole::StartPlain(FILE* out, FILE* in)
{
    screen* plain = WithTerminfo(PlainTerminalDescription(),
                                 [out, in] { return newterm(PlainTerminalName, out, in); });
    if (plain)
        plainNote_ = PlainTerminalNote();
    return plain;
}

[[gnu::hot]] void TerminalConsole::Start()
{
    if (state_ != State::Undecided)
        return;
    state_ = State::Headless;
    if (!MayUseTerminal() || OpenedTerminal() < 0) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        if (MayUseTerminal())
            FailIfShortOfDescriptors(host_, openError_);
        return;
    }
    // The library loads the description again for its screen: the one
    // loaded before the take-over is no longer needed.
    if (describedState_ == 1)
        del_curterm(cur_term);
    describedState_ = 0;
    int fd = fd_;
    int inFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // One descriptor more, for the library to read the terminal's description
    // through: without it the library would report no terminal.
    int spare = inFd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    int error = inFd < 0 || spare < 0 ? errno : 0;
    if (spare >= 0)
        close(spare);
    FILE* out = fdopen(fd, "w");
    FILE* in = inFd >= 0 ? fdopen(inFd, "r") : nullptr;
    if (out && in && spare >= 0) {
        // The description read before the take-over, handed over as bytes;
        // should the library not take them, it is left to read the file
        // itself, and failing that the built-in description is tried.
        if (ownState_ == 1)
            screen_ = WithTerminfo(TerminfoHex(own_.Bytes), [out, in] { return NewScreen(out, in); });
        if (!screen_)
            screen_ = NewScreen(out, in);
        if (!screen_)
            screen_ = StartPlain(out, in);
    }
    if (!screen_) {
        if (out) fclose(out); else close(fd);
        if (in) fclose(in); else if (inFd >= 0) close(inFd);
        fd_ = -1;
        FailIfShortOfDescriptors(host_, error);
        return;
    }
    set_term(screen_);
    raw();
    noecho();
    nonl();
    // Keys are read from the descriptor here, never by the library: it must
    // not hold an update back for keys it will not read, and the terminal's
    // keypad and meta modes stay as found.
    typeahead(-1);
    termios modes{};
    if (tcgetattr(fd_, &modes) == 0) {
        // Every byte as typed: Enter stays 13, and bytes keep their eighth bit.
        modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
        tcsetattr(fd_, TCSANOW, &modes);
        def_prog_mode();
    }
    scrollok(stdscr, FALSE);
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

void TerminalConsole::NoteSize()
{
    // A resized terminal may have lost or moved what it showed.
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0)
        return;
    if (size.ws_row == rows_ && size.ws_col == columns_)
        return;
    // The library learns the new size before the grid is drawn into it.
    if (rows_ != 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    redraw_ = true;
    rows_ = size.ws_row;
    columns_ = size.ws_col;
}

void TerminalConsole::Draw()
{
    NoteSize();
    bool changed = redraw_ || drawnX_ != Screen.CursorX || drawnY_ != Screen.CursorY ||
                   std::memcmp(drawn_, Screen.Cells, sizeof drawn_) != 0;
    if (!changed && bells_ == 0)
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
    // Every bell written sounds: one BEL to the terminal each.
    for (; bells_ > 0; --bells_)
        beep();
    wrefresh(stdscr);
    std::memcpy(drawn_, Screen.Cells, sizeof drawn_);
    drawnX_ = Screen.CursorX;
    drawnY_ = Screen.CursorY;
    redraw_ = false;
}

[[gnu::hot]] void TerminalConsole::Refresh()
{
    Start();
    if (state_ != State::Active) {
        bells_ = 0;
        return;
    }
    Draw();
}

void TerminalConsole::Beep()
{
    // Until the terminal is known the bells are kept: a screen shown only at
    // the end still sounds them.
    if (state_ != State::Headless)
        ++bells_;
}

bool TerminalConsole::Monochrome()
{
    // A program that never serves a caller has nothing to wait for before
    // it takes the terminal.
    if (!remote_)
        Start();
    if (state_ == State::Active)
        return COLORS < 8;
    // Asked before the screen is taken over: read the terminal's
    // description without touching the terminal.
    if (OpenedTerminal() < 0)
        return false;
    if (const TerminfoDescription* own = ReadOwnDescription())
        return own->Colours < 8;
    return HaveDescription() && tigetnum(const_cast<char*>("colors")) < 8;
}

std::string TerminalConsole::DescribeLocalScreen()
{
    if (!remote_ || sysop_)
        return OpenedTerminal() >= 0 ? "the SysOp's terminal (--local)" : "none: no terminal here";
    if (OpenedTerminal() < 0)
        return "none: the door has no controlling terminal";
    if (!MayUseTerminal())
        return "none: the door's terminal is the caller's line";
    const char* term = getenv("TERM");
    return std::string("the controlling terminal, which is not the line (TERM=") +
           (term ? term : "") + ")";
}

bool TerminalConsole::Present()
{
    Start();
    // The SysOp's own terminal hung up (its window closed): no keyboard is
    // left, even though the terminal may still read as there.
    if (state_ == State::Active && HangupSignalled() && (!remote_ || sysop_))
        TerminalLost();
    return state_ == State::Active;
}

[[gnu::hot]] int TerminalConsole::InputFd()
{
    return state_ == State::Active ? fd_ : -1;
}

int TerminalConsole::ReadWaiting(int timeoutMs)
{
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? -1 : 0;
    if (ready == 0 || !(p.revents & POLLIN))
        return 0;
    char buffer[512];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
        return -1;
    if (n <= 0)
        return 0;
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), keys_);
    return 1;
}

[[gnu::hot]] bool TerminalConsole::TakeKey()
{
    size_t before = keys_.size();
    ReadWaiting(0);
    // A key begun and not finished: its rest follows within the escape
    // delay, or what came is taken as typed (a lone Esc, say).
    int64_t until = MonotonicMs() + EscapeDelayMs;
    while (decoder_.Pending()) {
        int64_t left = until - MonotonicMs();
        if (left <= 0 || ReadWaiting(static_cast<int>(left)) == 0)
            decoder_.Flush(keys_);
    }
    return keys_.size() > before;
}

[[gnu::hot]] bool TerminalConsole::KeyPressed()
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
        Draw();  // catches a resize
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
        if (HangupSignalled() && host_)
            host_->Exit(TerminationExitCode());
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

void TerminalConsole::WriteCallerScreen(int fd)
{
    // The caller's terminal as the BBS left it: one that turns a line feed
    // into CR LF itself gets the line feed alone.
    termios mode {};
    const bool addsReturn = tcgetattr(fd, &mode) == 0 && (mode.c_oflag & OPOST) && (mode.c_oflag & ONLCR);
    const char* lineEnd = addsReturn ? "\n" : "\r\n";
    std::string text;
    int lastRow = Screen.CursorY < 1 ? 0 : (Screen.CursorY > ScreenRows ? ScreenRows : Screen.CursorY);
    for (int row = 1; row <= lastRow; ++row) {
        const ScreenCell* cells = Screen.Cells[row - 1];
        int end = ScreenColumns;
        while (end > 0 && (cells[end - 1].Char == ' ' || cells[end - 1].Char == 0))
            --end;
        if (row == lastRow && end == 0)
            break;
        for (int x = 0; x < end; ++x)
            text += static_cast<char>(cells[x].Char == 0 ? ' ' : cells[x].Char);
        text += lineEnd;
    }
    WriteAllTo(fd, text);
}

void TerminalConsole::WriteFinalScreen(int fd, int colourMode, int bells, const std::string& note)
{
    std::string text(static_cast<size_t>(bells), '\a');
    bool padded = cur_term && PaddingWanted(fd);
    std::string reset;
    AddCapability(reset, Capability("sgr0"), padded);
    int lastRow = Screen.CursorY < 1 ? 0 : (Screen.CursorY > ScreenRows ? ScreenRows : Screen.CursorY);
    bool any = false;
    for (int row = 1; row <= lastRow; ++row) {
        const ScreenCell* cells = Screen.Cells[row - 1];
        // Trailing blanks on black are dropped; a coloured background is kept.
        int end = ScreenColumns;
        while (end > 0 && (cells[end - 1].Char == ' ' || cells[end - 1].Char == 0) &&
               (cells[end - 1].Attr & 0x70) == 0)
            --end;
        any = any || end > 0;
        // The cursor row ends the text; when it is empty the shell's prompt
        // comes on it, right under the last screen and no blank line lower.
        if (row == lastRow && end == 0)
            break;
        std::string shown;  // the escapes in force; none for plain text
        uint8_t shownAttr = 7;
        for (int x = 0; x < end; ++x) {
            uint8_t attr = cells[x].Attr;
            // A blank shows no foreground: it need not change one.
            bool blank = cells[x].Char == ' ' || cells[x].Char == 0;
            if (blank && ((attr ^ shownAttr) & 0xF0) == 0)
                attr = shownAttr;
            std::string wanted = reset.empty() ? std::string() : AttributeEscapes(attr, colourMode, padded);
            shownAttr = attr;
            if (wanted != shown) {
                if (!shown.empty())
                    text += reset;
                text += wanted;
                shown = wanted;
            }
            AppendUtf8(text, cells[x].Char == 0 ? U' ' : Cp437ToUnicode(cells[x].Char));
        }
        // Plain again before the line end, so no colour runs on into the
        // next line or into what the shell writes.
        if (!shown.empty())
            text += reset;
        text += '\n';
    }
    if (!any)
        text.resize(static_cast<size_t>(bells));
    if (!note.empty())
        text += note + "\n";
    WriteAllTo(fd, text);
}

void TerminalConsole::Restore()
{
    if (state_ == State::Active) {
        Draw();
        endwin();
        WriteFinalScreen(fd_, colourMode_, 0, plainNote_);
        state_ = State::Headless;
        fd_ = -1;
        return;
    }
    if (state_ == State::Undecided) {
        // Never drawn (a usage screen, say): the screen and its bells still
        // belong on the terminal, which is left as it was found.
        state_ = State::Headless;
        if (MayUseTerminal() && OpenedTerminal() >= 0)
            WriteFinalScreen(fd_, HaveDescription() ? DescribedColourMode() : 0, bells_, "");
        bells_ = 0;
        // A door's screen before any session (usage, not found) on a
        // terminal that is the caller's: the caller's bytes, as the line
        // carries them, with nothing of the SysOp's terminal in them.
        if (remote_ && !sysop_ && !remote_() && isatty(STDOUT_FILENO))
            WriteCallerScreen(STDOUT_FILENO);
    }
}
