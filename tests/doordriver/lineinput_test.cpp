// The line editor: what comes back and the exact echo the caller receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "doordriver/init.h"
#include "doordriver/lineinput.h"
#include "doordriver/link.h"
#include "doordriver/session.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace {

const std::string Rub = "\b \b";  // one character erased

// A count of zero or less gives an empty string, since the loop body never runs.
std::string Times(int n, const std::string& text)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

// SetUp runs Start before each test, and the table tests call it again for each case, so every
// case begins with newly installed fakes and a newly opened session. Each call points p at what
// InstallFakes returned, so go through p and keep no reference to the fakes across a Start.
struct LineInputTest : ::testing::Test {
    FakePlatform* p = nullptr;
    void SetUp() override { Start(); }
    void Start()
    {
        p = &InstallFakes();
        InitDoorDriver();
        OpenSession(1, 19200, "Jane Caller", "Jane Caller", 3600, 0, 25);
        // Drops anything sent while the session was opened, so that Sent holds just the echo of
        // the line under test.
        p->Link.Sent.clear();
    }
};

TEST_F(LineInputTest, TypedLinesAndTheirEcho)
{
    struct Case {
        const char* Name;
        // The kept line stops at 80 characters even under a higher limit: with 100 and 85 keys
        // typed, 80 come back although all 85 are echoed.
        int16_t MaxLength;
        bool Upper;
        // Zero echoes the characters themselves. With '*' the typed characters are masked but a
        // tab's spaces are not, so "ab" and a tab send "**" and five plain spaces.
        char Echo;
        std::string Keys;  // what the caller types, Enter last
        std::string Line;
        // Erasing shows up here byte for byte. Ctrl-Y on "ANN MARIE" rubs out five letters and the
        // space before them, hence six Rubs; Ctrl-X on "abc" instead backs up three, writes three
        // spaces and backs up three again.
        std::string Sent;
    };
    // With 33 characters typed and a limit of 35, a tab has room for two spaces only, and the
    // letter after it is refused.
    const std::string a33(33, 'a');
    const Case cases[] = {
        {"plain", 35, false, 0, "Smith\r", "Smith", "Smith"},
        {"empty", 35, false, 0, "\r", "", ""},
        {"full line ignores more", 5, false, 0, "abcdefg\r", "abcde", "abcde"},
        {"full line takes backspace", 3, false, 0, "abcd\bx\r", "abx", "abc" + Rub + "x"},
        {"full line drops tab", 3, false, 0, "abc\t\r", "abc", "abc"},
        {"tab near the end", 35, false, 0, a33 + "\tb\r", a33 + "  ", a33 + "  "},
        {"tab", 20, false, 0, "ab\tc\r", "ab     c", "ab     c"},
        {"tab masked stays spaces", 20, false, '*', "ab\t\r", "ab     ", "**     "},
        {"ctrl-y word", 35, false, 0, "ANN MARIE\x19\r", "ANN", "ANN MARIE" + Times(6, Rub)},
        {"ctrl-y trailing space", 35, false, 0, "ANN \x19\r", "ANN", "ANN " + Rub},
        {"ctrl-y only word", 35, false, 0, "ANN\x19\r", "", "ANN" + Times(3, Rub)},
        {"ctrl-y empty", 35, false, 0, "\x19x\r", "x", "x"},
        {"ctrl-x", 35, false, 0, "abc\x18" "de\r", "de", "abc\b\b\b   \b\b\bde"},
        {"esc ignored", 35, false, 0, "a\x1b" "b\r", "ab", "ab"},
        // The caller's cursor and function keys are dropped whole, never typed
        // as "[A"; the keypad in application mode types its characters.
        {"caller's cursor keys", 35, false, 0, "qu\x1b[Aim\x1bOD\x1b[1;5Cby\r", "quimby", "quimby"},
        {"caller's function keys", 35, true, 0, "a\x1bOP\x1b[15~\x1b[[Ab\r", "AB", "AB"},
        {"caller's unknown sequences", 35, false, 0, "a\x1b[200~b\x1b[201~\r", "ab", "ab"},
        {"caller's keypad", 35, false, 0, "\x1bOq\x1bOr\x1bOM", "12", "12"},
        {"backspace on empty", 35, false, 0, "\bx\r", "x", "x"},
        {"backspace masked", 35, true, '*', "ab\bc\r", "AC", "**" + Rub + "*"},
        {"upper", 35, true, 0, "smith\r", "SMITH", "SMITH"},
        {"upper masked", 35, true, '*', "smith\r", "SMITH", "*****"},
        {"upper leaves others", 35, true, 0, "o'b-2\r", "O'B-2", "O'B-2"},
        {"beyond 80 echoed not kept", 100, false, 0, std::string(85, 'q') + "\r",
         std::string(80, 'q'), std::string(85, 'q')},
    };
    for (const Case& c : cases) {
        Start();
        // Must follow Start, which initialises the session anew.
        DoorSession.EchoChar = static_cast<uint8_t>(c.Echo);
        p->Link.Send(c.Keys);
        EXPECT_EQ(InputLine(c.MaxLength, c.Upper), c.Line) << c.Name;
        EXPECT_EQ(p->Link.Sent, c.Sent) << c.Name;
        // Nothing may be left unread, so a dropped escape sequence has to be consumed to its last
        // byte.
        EXPECT_TRUE(p->Link.Incoming.empty()) << c.Name;
        // Backspace sent as DEL, as most terminals send it, is the same key.
        if (c.Keys.find('\b') == std::string::npos)
            continue;
        Start();
        DoorSession.EchoChar = static_cast<uint8_t>(c.Echo);
        std::string del = c.Keys;
        std::replace(del.begin(), del.end(), '\b', '\x7f');
        p->Link.Send(del);
        EXPECT_EQ(InputLine(c.MaxLength, c.Upper), c.Line) << c.Name << ", with DEL";
        EXPECT_EQ(p->Link.Sent, c.Sent) << c.Name << ", with DEL";
    }
}

// A local extended key enters the character whose code equals its scan code, so 59, 72 and 83 give
// ";HS". The same keys sent by the caller as escape sequences are dropped.
TEST_F(LineInputTest, FunctionAndCursorKeysTypeTheirScanCodes)
{
    p->Keyboard.TypeExtended(59);  // F1: ';'
    p->Keyboard.TypeExtended(72);  // Up: 'H'
    p->Keyboard.TypeExtended(83);  // Del: 'S'
    p->Keyboard.Type("\r");
    EXPECT_EQ(InputLine(35, false), ";HS");
    EXPECT_EQ(p->Link.Sent, ";HS");
}

TEST_F(LineInputTest, MaskedEchoOnTheLocalScreen)
{
    DoorSession.EchoChar = '*';
    p->Keyboard.Type("abc\r");
    EXPECT_EQ(InputLine(35, true), "ABC");
    // The mask covers the local screen as well as the line, while the returned text stays
    // readable.
    EXPECT_EQ(RowText(1, 1, 4), "*** ");
    EXPECT_EQ(ConWhereX(), 4);  // Enter writes nothing
}

TEST_F(LineInputTest, EraseCharsBytes)
{
    EraseChars(3);
    EXPECT_EQ(p->Link.Sent, "\b\b\b   \b\b\b");
    p->Link.Sent.clear();
    // Zero and negative counts must send nothing at all.
    EraseChars(0);
    EraseChars(-2);
    EXPECT_EQ(p->Link.Sent, "");
}

TEST_F(LineInputTest, LostCarrierWhoseReactionReturnsEndsTheLine)
{
    struct Case {
        const char* Name;
        std::string Keys;
        std::string Line;
        std::string Sent;
    };
    const Case cases[] = {
        // The key read in the pass that found the carrier gone still counts.
        {"allowed key kept", "AB", "A", "A"},
        {"unacceptable key dropped", "\x01" "B", "", ""},
    };
    for (const Case& c : cases) {
        Start();
        // Set after Start because InitDoorDriver installs a default reaction that throws
        // ProgramExit. This one returns with Online false, and InputLine then has to end without
        // an Enter.
        DoorHooks.OnCarrierLost = [] { DoorSession.Online = false; };
        p->Link.Send(c.Keys);
        p->Link.Carrier = false;
        EXPECT_EQ(InputLine(35, false), c.Line) << c.Name;
        EXPECT_EQ(p->Link.Sent, c.Sent) << c.Name;
        // Of the two keys sent, one is read before the line ends and the other stays queued.
        EXPECT_EQ(p->Link.Incoming.size(), 1u) << c.Name;
    }
}

TEST_F(LineInputTest, AllowedCharsNarrowTheLine)
{
    // The set filters typed characters only: 'a' and '-' are refused, yet the tab still adds five
    // spaces although a space is not in the set.
    DoorSession.AllowedChars = "0123456789";
    p->Link.Send("4a2-\t\r");
    EXPECT_EQ(InputLine(10, true), "42     ");
}

} // namespace
