// A whole door run on the test doubles, in a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door.h"
#include "doordriver/init.h"
#include "platform/record_files.h"
#include "platform/text_files.h"
#include "tests/door/wire.h"
#include "tests/fakes/fakes.h"

// The fake clock's moment: 7 March 1995, 21:45.
constexpr const char* Stamp = "9:45p";
constexpr const char* Date = "03-07-1995";

struct DropCaller {
    std::string First = "JOHN";
    std::string Last = "SMITH";
    std::string Speed = "38400 BAUD,N,8,1";  // "0" for a local session
    int Graphics = 1;
    int Minutes = 30;
};

// DORINFO1.DEF as a BBS writes it, with CR LF line ends.
inline std::string DropFileText(const DropCaller& c)
{
    std::vector<std::string> lines = {"Test BBS", "Sam",     "Sysop",  "COM1",
                                      c.Speed,    " 0",      c.First,  c.Last,
                                      "Springfield", std::to_string(c.Graphics), "10",
                                      std::to_string(c.Minutes)};
    std::string text;
    for (auto& l : lines)
        text += l + "\r\n";
    return text;
}

// One 152-byte record of DRAV.DAT, written out by hand.
inline std::string RecordBytes(const std::string& banner, const std::string& account,
                               const std::string& maiden)
{
    std::string r(152, '\0');
    r[0] = static_cast<char>(banner.size());
    r.replace(1, banner.size(), banner);
    r[80] = static_cast<char>(account.size());
    r.replace(81, account.size(), account);
    r[116] = static_cast<char>(maiden.size());
    r.replace(117, maiden.size(), maiden);
    return r;
}

// The fields of record n of a DRAV.DAT image.
struct StoredRecord {
    std::string Banner, Account, Maiden;
};
inline StoredRecord RecordAt(const std::string& file, size_t n)
{
    const std::string r = file.substr(n * 152, 152);
    auto field = [&](size_t at) { return r.substr(at + 1, static_cast<uint8_t>(r[at])); };
    return {field(0), field(80), field(116)};
}

inline std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The five lines that open a new DRAV.LOG.
inline std::vector<std::string> LogHeader()
{
    std::string stars;
    for (int i = 0; i < 39; ++i)
        stars += "-*";
    return {stars, std::string(21, ' ') + "DRAV.LOG * Activity log for Dravgate",
            std::string(15, ' ') + "This log newly created on: " + Date + " at " + Stamp + "..",
            stars, std::string(78, '\xC4')};
}

inline std::string Entry(const std::string& message) { return Stamp + message; }

class DoorRun : public ::testing::Test {
protected:
    ScratchDirectory Dir;
    FakePlatform* Fx = nullptr;
    DoorState State;  // what main would hand the door

    void SetUp() override
    {
        Fx = &InstallFakes();
        InitDoorDriver();
    }
    void TearDown() override { CloseDoorFiles(); }

    void CloseDoorFiles()
    {
        TextClose(State.Log.File);
        RecordClose(State.Records);
    }

    // Runs the program to its end; the exit code.
    int Run(const std::vector<std::string>& arguments = {})
    {
        try {
            DoorMain(State, arguments);
        } catch (const ProgramExit& e) {
            CloseDoorFiles();
            return e.Code;
        }
        ADD_FAILURE() << "the door returned instead of ending the program";
        return -1;
    }

    std::vector<std::string> LogLines() const { return SplitCrLf(Dir.Read("DRAV.LOG")); }
    // The log after its header block.
    std::vector<std::string> LogAfterHeader() const
    {
        auto lines = LogLines();
        if (lines.size() < 5)
            return lines;
        return {lines.begin() + 5, lines.end()};
    }
};
