// A whole dravedit run on the doubles: a scratch directory with a DRAV.DAT
// built from records, scripted keys, and what the screen showed each time the
// editor waited at one of its prompts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "doordriver/init.h"
#include "editor/editor.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"

namespace editortest {

// Key values as the keyboard delivers them.
inline const std::string Right("\0\x4D", 2);
inline const std::string Left("\0\x4B", 2);
inline const std::string Up("\0\x48", 2);
inline const std::string Esc("\x1B");
inline const std::string Enter("\r");

// A screen row without its trailing blanks.
inline std::string Trim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Notes, at every key read at a prompt, which record the browser shows
// ("shown 2", its record number on screen row 4) or which match the search
// offers ("offer 3", its record number on screen row 9), and keeps a copy of
// the screen at each browser prompt. A read that is the second value of an
// extended key, or follows a key the search ignored, is the same prompt
// still and is not noted again.
struct PromptKeyboard : FakeKeyboard {
    std::vector<std::string> Prompts;
    std::vector<ScreenGrid> Shots;
    std::vector<ScreenGrid> EveryRead;  // the screen at every key read
    enum { None, Browser, Offer } Last = None;
    uint8_t LastValue = 1;
    uint8_t ReadKey() override
    {
        EveryRead.push_back(Screen);
        bool browser = Screen.WindowTop == 3 && ConWhereY() == 8 && ConWhereX() == 12 &&
                       RowText(10, 1, 11) == "Selection: ";
        bool offer = ConWhereY() == 9 && ConWhereX() == 13 && RowText(11, 1, 12) == "This One? : ";
        uint8_t answer = LastValue >= 'a' && LastValue <= 'z' ? LastValue - 32 : LastValue;
        bool ignoredAnswer = Last == Offer && answer != 'Y' && answer != 'N' && answer != 'Q';
        if (browser && !(Last == Browser && LastValue == 0)) {
            Prompts.push_back("shown " + Trim(RowText(4, 14, 80)));
            Shots.push_back(Screen);
        } else if (offer && !ignoredAnswer) {
            Prompts.push_back("offer " + Trim(RowText(9, 13, 80)));
        }
        Last = browser ? Browser : offer ? Offer : None;
        LastValue = FakeKeyboard::ReadKey();
        return LastValue;
    }
};

// Row text of a kept screen.
inline std::string ShotRow(const ScreenGrid& grid, int row)
{
    std::string text;
    for (auto& cell : grid.Cells[row - 1])
        text += static_cast<char>(cell.Char);
    return text;
}

inline UserRecord User(const std::string& name, const std::string& maiden,
                       const std::string& banner = "Dravgate banner")
{
    return UserRecord{banner, name, maiden};
}

inline std::string Encode(const UserRecord& r)
{
    auto bytes = EncodeUserRecord(r);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The file: header record, then the users in order.
inline std::string RecordsBytes(const std::vector<UserRecord>& users)
{
    std::string bytes = Encode(HeaderRecord());
    for (auto& u : users)
        bytes += Encode(u);
    return bytes;
}

struct EditorRun : ::testing::Test {
    ScratchDirectory Dir;  // the current directory and the root while the test runs
    FakePlatform* Fake = nullptr;
    PromptKeyboard Keys;

    void SetUp() override
    {
        Fake = &InstallFakes();
        Kbd = &Keys;
        InitDoorDriver();
    }

    void WriteRecords(const std::vector<UserRecord>& users) const
    {
        Dir.Write("DRAV.DAT", RecordsBytes(users));
    }

    void Type(const std::string& keys) { Keys.Type(keys, 0); }

    // Runs the editor to its end; the exit it took.
    ProgramExit Run()
    {
        try {
            RunEditor();
        } catch (const ProgramExit& e) {
            return e;
        } catch (const InputExhausted&) {
            ADD_FAILURE() << "the editor waited for a key that was never typed";
            return ProgramExit{-1, false};
        }
        ADD_FAILURE() << "RunEditor returned";
        return ProgramExit{-1, false};
    }

    // The lines of the log after its five header lines.
    std::vector<std::string> LogEntries() const
    {
        std::string text = Dir.Read("DRAVEDIT.LOG");
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        if (lines.size() >= 5)
            lines.erase(lines.begin(), lines.begin() + 5);
        return lines;
    }
};

inline const std::string ClosingRule(78, '\xC4');

} // namespace editortest
