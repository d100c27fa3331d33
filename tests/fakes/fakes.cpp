/*
 * Keeps one set of doubles in `current` and points the program's global interface pointers at
 * them. Scripted input is queued as timed bytes that become due as the fake clock moves; delays,
 * idle waits and blocking reads push that clock forward without real waiting. Waits, link calls
 * and program ends go into the shared journal, and a program end or exhausted input becomes an
 * exception. InstallFakes must run before the keyboard or link is used, since both read the time
 * through `current`. The scratch directory and screen readers at the end let a test set up files
 * and check results.
 */
#include "tests/fakes/fakes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dos_names.h"
#include "platform/screen.h"

static std::unique_ptr<FakePlatform> current;

FakePlatform& Fakes() { return *current; }

// Replaces the whole set, so a reference kept from an earlier call dangles. The interface pointers
// move to the new objects before the screen is reset.
FakePlatform& InstallFakes()
{
    current = std::make_unique<FakePlatform>();
    Kbd = &current->Keyboard;
    Link = &current->Link;
    Clk = &current->Clock;
    View = &current->View;
    Host = &current->Host;
    ResetScreen();
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd))
        SetRootDirectory(cwd);
    return *current;
}

static std::string Hex(int v)
{
    char buf[8];
    // The mask keeps a negative value to two digits: -1 gives FF.
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

std::string HexBytes(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes)
        out += Hex(c) + ' ';
    return out;
}

// Compares at position 0 only, so a prefix that turns up later in an event does not count; an
// empty prefix matches every event.
std::vector<std::string> FakeJournal::Matching(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (auto& e : Events)
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e);
    return out;
}

// ---- clock

int32_t FakeClock::MonotonicSeconds() { return BaseSeconds + static_cast<int32_t>(Ms / 1000); }

void FakeClock::Delay(int milliseconds)
{
    if (current)
        current->Journal.Add("wait " + std::to_string(milliseconds));
    Ms += milliseconds;
}

// The earliest of the front key, the front link byte and the carrier loss, or -1 with nothing
// scripted. Only the fronts are looked at, so each queue must be filled in time order.
static int64_t NextScripted(const FakePlatform& p)
{
    int64_t next = -1;
    auto consider = [&](int64_t t) {
        if (t >= 0 && (next < 0 || t < next))
            next = t;
    };
    if (!p.Keyboard.Keys.empty())
        consider(p.Keyboard.Keys.front().AtMs);
    if (!p.Link.Incoming.empty())
        consider(p.Link.Incoming.front().AtMs);
    consider(p.Link.CarrierLostAtMs);
    return next;
}

// At Ms 100 the slice ends at 150, but a key due at 120 ends it at 120. Input already due adds no
// time, so the clock never runs back.
void FakeClock::IdleWait()
{
    ++IdleWaits;
    int64_t until = Ms + 50;
    if (current) {
        int64_t next = NextScripted(*current);
        if (next >= 0 && next < until)
            until = next > Ms ? next : Ms;
    }
    Ms = until;
}

// ---- keyboard

bool FakeKeyboard::KeyPressed()
{
    return !Keys.empty() && Keys.front().AtMs <= current->Clock.Ms;
}

// Stands in for a blocking read: when the next key is still ahead, the clock jumps to its time. An
// empty queue throws, as the wait could never end.
uint8_t FakeKeyboard::ReadKey()
{
    if (current)
        current->View.Refresh();
    if (Keys.empty())
        throw InputExhausted{};
    if (Keys.front().AtMs > current->Clock.Ms)
        current->Clock.Ms = Keys.front().AtMs;
    uint8_t k = Keys.front().Byte;
    Keys.pop_front();
    return k;
}

// All the keys get the same time; a negative atMs means now, or 0 before any doubles are
// installed.
void FakeKeyboard::Type(const std::string& keys, int64_t atMs)
{
    int64_t t = atMs < 0 ? (current ? current->Clock.Ms : 0) : atMs;
    for (char c : keys)
        Keys.push_back({t, static_cast<uint8_t>(c)});
}

// Queues two bytes, 0 and then the scan code, so the program takes one such key with two ReadKey
// calls.
void FakeKeyboard::TypeExtended(uint8_t scanCode, int64_t atMs)
{
    int64_t t = atMs < 0 ? (current ? current->Clock.Ms : 0) : atMs;
    Keys.push_back({t, 0});
    Keys.push_back({t, scanCode});
}

// ---- link

static void Record(FakeLink& l, int fn, int port, int arg)
{
    l.Calls.push_back({fn, port, arg});
    // An argument of -1 means none and is left off the line; raising DTR on port 0 gives "link 06
    // port 0 1".
    if (current && fn != 0x01)
        current->Journal.Add("link " + Hex(fn) + " port " + std::to_string(port) +
                             (arg >= 0 ? " " + std::to_string(arg) : ""));
}

void FakeLink::Transmit(int port, uint8_t ch)
{
    Record(*this, 0x01, port, ch);
    Sent += static_cast<char>(ch);
}

uint8_t FakeLink::Receive(int port)
{
    Record(*this, 0x02, port, -1);
    if (Incoming.empty())
        throw InputExhausted{};
    if (Incoming.front().AtMs > current->Clock.Ms)
        current->Clock.Ms = Incoming.front().AtMs;
    uint8_t b = Incoming.front().Byte;
    Incoming.pop_front();
    return b;
}

uint16_t FakeLink::Status(int port)
{
    Record(*this, 0x03, port, -1);
    int64_t now = current->Clock.Ms;
    // Carrier loss takes hold on the first poll at or after its time, before the bits are built,
    // so that same answer already shows it.
    if (CarrierLostAtMs >= 0 && now >= CarrierLostAtMs)
        Carrier = false;
    uint16_t s = 0;
    if (!Incoming.empty() && Incoming.front().AtMs <= now)
        s |= FossilDataWaiting;
    if (Carrier)
        s |= FossilCarrier;
    return s;
}

uint16_t FakeLink::Initialise(int port)
{
    Record(*this, 0x04, port, -1);
    return InitAnswer;
}

void FakeLink::Deinitialise(int port) { Record(*this, 0x05, port, -1); }

void FakeLink::SetDtr(int port, bool raise)
{
    Record(*this, 0x06, port, raise ? 1 : 0);
    // Lowering DTR hangs up; raising it again does not bring the carrier back.
    if (!raise)
        Carrier = false;
}

void FakeLink::FlushOutput(int port) { Record(*this, 0x08, port, -1); }

void FakeLink::PurgeInput(int port)
{
    Record(*this, 0x0A, port, -1);
    int64_t now = current->Clock.Ms;
    // Drops only what has arrived: at 500 a byte timed 500 goes and one timed 501 stays.
    while (!Incoming.empty() && Incoming.front().AtMs <= now)
        Incoming.pop_front();
}

std::string FakeLink::Identification(int port)
{
    Record(*this, 0x1B, port, -1);
    return Ident;
}

void FakeLink::Send(const std::string& bytes, int64_t atMs)
{
    int64_t t = atMs < 0 ? (current ? current->Clock.Ms : 0) : atMs;
    for (char c : bytes)
        Incoming.push_back({t, static_cast<uint8_t>(c)});
}

std::vector<int> FakeLink::Functions(bool withTransmit) const
{
    std::vector<int> out;
    for (auto& c : Calls)
        if (withTransmit || c.Function != 0x01)
            out.push_back(c.Function);
    return out;
}

// ---- view and host

void FakeView::Refresh()
{
    ++Refreshes;
}

void FakeHost::Exit(int code)
{
    // Journalled before the throw, or the event would be lost.
    if (current)
        current->Journal.Add("exit " + std::to_string(code));
    throw ProgramExit{code, false};
}

void FakeHost::RunTimeError(int number)
{
    ErrorOutput += "Runtime error " + std::to_string(number) + "\n";
    if (current)
        current->Journal.Add("runtime error " + std::to_string(number));
    // The true flag makes RunTimeErrorOf return the number; Exit and Fail give -1 there.
    throw ProgramExit{number, true};
}

void FakeHost::Fail(int code, const std::string& message)
{
    ErrorOutput += message + "\n";
    if (current)
        current->Journal.Add("fail " + std::to_string(code));
    throw ProgramExit{code, false};
}

// ---- scratch directory

namespace {

std::string CurrentDirectory()
{
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

std::string MakeScratchDirectory()
{
    // mkdtemp writes the unique name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/dravtest.XXXXXX";
    if (!mkdtemp(tmpl)) {
        // Nothing to run the test in: it fails here, and as the object is
        // never made, nothing is removed afterwards.
        ADD_FAILURE() << "no scratch directory: " << std::strerror(errno);
        throw std::runtime_error("no scratch directory");
    }
    return tmpl;
}

} // namespace

// Previous is taken while the old directory is still current, as members are initialised before
// the body runs. A failed chdir aborts, since later relative names would land in the wrong
// directory.
ScratchDirectory::ScratchDirectory() : Path(MakeScratchDirectory()), Previous(CurrentDirectory())
{
    if (chdir(Path.c_str()) != 0)
        std::abort();
    SetRootDirectory(Path);
}

ScratchDirectory::~ScratchDirectory()
{
    if (chdir(Previous.c_str()) != 0)
        std::abort();
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
}

void ScratchDirectory::Write(const std::string& name, const std::string& bytes) const
{
    std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
    {
        // The inner block closes the stream, so the bytes are written out before the mode is set.
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Private, as the door makes its own files: a records file that others
    // may read is logged with a warning.
    std::filesystem::permissions(File(name), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_write);
}

// A missing file reads as an empty string; Exists tells the two apart.
std::string ScratchDirectory::Read(const std::string& name) const
{
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the name as written, with no DOS name mapping, and is true for a directory too.
bool ScratchDirectory::Exists(const std::string& name) const
{
    return std::filesystem::exists(File(name));
}

std::string RowText(int row, int from, int to)
{
    std::string text;
    // Both ends count, and VideoGet takes the column first; from beyond to gives an empty string.
    for (int x = from; x <= to; ++x)
        text += static_cast<char>(VideoGet(x, row).Char);
    return text;
}

uint8_t AttrAt(int column, int row) { return VideoGet(column, row).Attr; }
