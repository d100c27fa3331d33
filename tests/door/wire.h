// What the caller's terminal should receive, built from small pieces: the
// ANSI and AVATAR codes are rendered here from the protocol, independently of
// the driver, so a test can state a whole session's bytes readably.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

// The class colours with the upper, lower and digit colours 7, 15, 11.
inline uint8_t ExpectedClassColour(uint8_t ch)
{
    // The tests run from the narrowest classes to the catch-all at the end. The parameter is
    // unsigned, so bytes such as 0xC4 compare as 196 and not as negative numbers.
    if (ch >= 'A' && ch <= 'Z')
        return 7;
    if (ch >= 'a' && ch <= 'z')
        return 15;
    if (ch >= '0' && ch <= '9')
        return 11;
    // The tilde and everything above it, line-drawing characters included.
    if (ch >= 126)
        return 1;
    if (ch >= 33 && ch <= 47)
        return 13;
    // What is left: the blank, control characters and the marks between the letter and digit
    // ranges, such as ":" and "[".
    return 5;
}

// No blanks are added on the right. An odd blank is lost to the division: 46 characters in 79
// columns get 16 in front.
inline std::string Centred(const std::string& text, int width)
{
    // The size is cast before the subtraction. As an unsigned value it would wrap round for a text
    // wider than the width, where now n is negative and the text comes back whole.
    int n = (width - static_cast<int>(text.size())) / 2;
    return n > 0 ? std::string(n, ' ') + text : text;
}

// A count of zero or less gives an empty string.
inline std::string Repeated(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

constexpr const char* CRLF = "\r\n";
// A single byte, 0xC4 or 196 in decimal; Repeated makes the runs from it.
const std::string Rule196 = "\xC4";

// The text without its ANSI codes: the prompts are sent in the class colours,
// a code before each run of a class.
inline std::string WithoutCodes(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only an escape followed by "[" starts a code. An escape at the very end of the bytes is
        // kept as text.
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            // The scan stops on the letter that ends the code, and the loop's own step then passes
            // it: "\x1b[1;37;40mA" leaves "A". A code cut off before its letter swallows the rest.
            while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i])))
                ++i;
        } else {
            text += bytes[i];
        }
    }
    return text;
}

// A builder whose calls can be chained, each adding to Bytes. It remembers the last colour,
// because the next ANSI code depends on it, so the calls must be made in the order in which the
// caller would receive the bytes.
struct Wire {
    uint8_t Mode;  // 0 plain, 1 ANSI, 2 AVATAR
    // The last foreground, plus 128 if it blinked. That sum matches no plain colour from 0 to 15,
    // so the foreground is sent again after a blinking text.
    uint8_t LastForeground = 0;
    bool Blink = false;
    std::string Bytes;

    explicit Wire(uint8_t mode) : Mode(mode) {}

    // Adds the text as it is and leaves the remembered colour alone.
    Wire& Raw(const std::string& text)
    {
        Bytes += text;
        return *this;
    }
    Wire& Line(const std::string& text = "", int lineEnds = 1)
    {
        Bytes += text;
        for (int i = 0; i < lineEnds; ++i)
            Bytes += CRLF;
        return *this;
    }
    // Plain mode adds nothing. In ANSI the background is repeated even if the colour stays: on a
    // new Wire, Colour(15) gives "\x1b[1;37;40m" and a second Colour(15) gives "\x1b[40m".
    Wire& Colour(uint8_t colour)
    {
        if (Mode == 1) {
            std::string code = "\x1b[";
            // Blinking is ended by a full reset, which also loses the foreground.
            if (Blink)
                code += "0;";
            Blink = false;
            // The high bit asks for blinking: 143 becomes 15 with Blink set, and the code
            // "\x1b[1;37;40;5m".
            if (colour > 128) {
                Blink = true;
                colour -= 128;
            }
            static const char* const fgCodes[16] = {
                "0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;", "0;33;", "0;",
                "1;30;", "1;34;", "1;32;", "1;36;", "1;31;", "1;35;", "1;33;", "1;37;"};
            static const char* const bgCodes[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
            uint8_t fg = colour % 16, bg = colour / 16;
            if (LastForeground != fg)
                code += fgCodes[fg];
            if (bg < 8)
                code += bgCodes[bg];
            if (Blink)
                code += ";5";
            Bytes += code + "m";
            LastForeground = static_cast<uint8_t>(fg + (Blink ? 128 : 0));
        } else if (Mode == 2) {
            Blink = false;
            if (colour > 128) {
                Blink = true;
                colour -= 128;
            }
            // AVATAR sends the whole attribute each time, with no saving for an unchanged
            // foreground. Blinking is a code of its own after it, as the attribute has lost its
            // high bit by then.
            Bytes += std::string{'\x16', '\x01', static_cast<char>(colour)};
            if (Blink)
                Bytes += std::string{'\x16', '\x02'};
            LastForeground = static_cast<uint8_t>(colour % 16 + (Blink ? 128 : 0));
        }
        return *this;
    }
    // ANSI needs an erase and a move to the top left corner; a form feed does for the other two
    // modes.
    Wire& Clear()
    {
        if (Mode == 1)
            Bytes += "\x1b[2J\x1b[H";
        else if (Mode == 0 || Mode == 2)
            Bytes += "\x0c";
        return *this;
    }
    // The column comes first in the call but the row first in the bytes: Goto(1, 14) gives
    // "\x1b[14;1H". Plain mode cannot move the cursor and adds nothing.
    Wire& Goto(int column, int row)
    {
        if (Mode == 1)
            Bytes += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
        else if (Mode == 2)
            Bytes += std::string{'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)};
        return *this;
    }
    // Colour is called for each character, so in ANSI "ab" carries two codes, the second with the
    // background alone.
    Wire& Coloured(const std::string& text, bool lineEnd = false)
    {
        for (char c : text) {
            Colour(ExpectedClassColour(static_cast<uint8_t>(c)));
            Bytes += c;
        }
        // An empty text gets no line end, so blank lines on the screens must come from Line().
        if (lineEnd && !text.empty())
            Bytes += CRLF;
        return *this;
    }
    Wire& ColouredLn(const std::string& text) { return Coloured(text, true); }
    // The runs alternate between blue and light blue, beginning and ending with blue. The
    // reference to an array of 17 makes the compiler turn down a table of another length.
    Wire& Rule(const int (&runs)[17])
    {
        for (int i = 0; i < 17; ++i) {
            Colour(i % 2 == 0 ? 1 : 9);
            Raw(Repeated(Rule196, runs[i]));
        }
        return *this;
    }
    // The 17 runs add up to 79 characters, as do those of LowerRule, and no line end follows.
    Wire& UpperRule()
    {
        static const int runs[17] = {2, 5, 2, 1, 6, 2, 10, 4, 2, 6, 2, 3, 5, 10, 8, 3, 8};
        return Rule(runs);
    }
    Wire& LowerRule()
    {
        static const int runs[17] = {2, 2, 4, 2, 1, 4, 6, 7, 7, 4, 4, 2, 6, 2, 12, 6, 8};
        return Rule(runs);
    }
    Wire& TitleBox(const std::string& credit)
    {
        UpperRule();
        ColouredLn(Centred("DRAV.EXE [*/*] Dravgate for RemoteAccess v2.xx", 79));
        ColouredLn(Centred(credit, 79));
        return LowerRule();
    }

    // ---- The door's screens, as the caller sees them.

    Wire& EnrolmentText()
    {
        Line();
        ColouredLn("For security purposes, we ask that you enter the maiden name of your mother");
        ColouredLn("for future verification and to keep other users from possibly accessing your");
        ColouredLn("account.  This information will be held in the strictest confidence of the");
        ColouredLn("System Operator here.");
        Line();
        ColouredLn("From now on, you will be prompted for this information.  If you do not get");
        ColouredLn("this information correct within 3 tries, the call will be terminated and");
        ColouredLn("the event will be written to a .LOG file for the SysOp.");
        return Line();
    }
    // The colour stays at white after the prompt, so the echo of the answer needs no codes of its
    // own.
    Wire& EnrolmentPrompt()
    {
        Goto(1, 14);
        Coloured("Maiden Name: ");
        return Colour(15);
    }
    // The rules are drawn at row 19 first, then the cursor goes back up to row 5 for the text. The
    // 35 blanks wipe the answer field, and as many backspaces return to its start.
    Wire& VerificationPrompt(int triesLeft)
    {
        Goto(1, 19);
        UpperRule();
        LowerRule();
        Goto(1, 5);
        ColouredLn("Maiden Name Found..");
        ColouredLn("You Have (" + std::to_string(triesLeft) + ") Tries Left to Get it Right..");
        Line();
        Coloured("Maiden Name: ");
        Colour(15);
        Raw(std::string(35, ' '));
        return Raw(std::string(35, '\b'));
    }
    // The masked echo of a typed answer; Enter echoes nothing.
    Wire& Echo(const std::string& answer) { return Raw(std::string(answer.size(), '*')); }
    Wire& Correct(const std::string& thanksCredit)
    {
        Line();
        Raw("Correct!");
        // A fixed eleven erasures, the same as after "Incorrect!", whatever the length of the
        // word.
        Raw(Repeated("\b \b", 11));
        Clear();
        ColouredLn("Returning to the BBS..");
        Line();
        ColouredLn("Thanks for Using DRAV!");
        return Coloured(thanksCredit);
    }
    Wire& Incorrect()
    {
        // The bells come before the line end, not after it.
        Line("\a\a\a");
        Raw("Incorrect!");
        return Raw(Repeated("\b \b", 11));
    }
    // These two lines are centred in 80 columns, where the title box uses 79. No line end follows
    // the prompt.
    Wire& ThreeStrikes(const std::string& credit)
    {
        Clear();
        TitleBox(credit);
        Line();
        ColouredLn(Centred("3 Strikes and You're Out!  Notifying the SysOp!", 80));
        Line();
        return Coloured(Centred("Press Any Key to LogOff: ", 80));
    }
};
