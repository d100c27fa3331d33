// Where a full ANSI or AVATAR piece of a display file is cut: a code that
// begins in character 200 or later moves whole to the next piece, one that
// begins in character 199 stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doordriver/display.h"
#include "doordriver/init.h"
#include "doordriver/link.h"
#include "doordriver/session.h"
#include "tests/fakes/fakes.h"

namespace {

TEST(PieceBoundary, ACodeMovesWholeFromCharacter200On)
{
    struct Case {
        const char* Name;
        uint8_t Mode;  // the graphics mode, which is also the file's kind here
        size_t CodeAt;  // 0-based offset of the code's first byte
        std::string Code;
        std::vector<size_t> Lengths;
    };
    const Case cases[] = {
        {"ansi code in character 199 stays", 1, 198, "\x1b[0m", {255, 45}},
        {"ansi code in character 200 moves", 1, 199, "\x1b[0m", {199, 101}},
        {"ansi escape as the last character moves", 1, 254, "\x1b[0m", {254, 46}},
        {"avatar code in character 199 stays", 2, 198, "\x16\x01\x1f", {255, 45}},
        {"avatar code in character 200 moves", 2, 199, "\x16\x01\x1f", {199, 101}},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        FakePlatform& p = InstallFakes();
        InitDoorDriver();
        OpenSession(1, 38400, "Jane Caller", "Jane Caller", 3600, c.Mode, 25);
        p.Link.Sent.clear();
        std::vector<std::string> pieces;
        DoorHooks.LineFilter = [&pieces](std::string piece) {
            pieces.push_back(piece);
            return piece;
        };
        std::string file(300, 'x');
        file.replace(c.CodeAt, c.Code.size(), c.Code);
        dir.Write("LONG.TXT", file);
        ShowFileAs("LONG.TXT", c.Mode);
        std::vector<size_t> lengths;
        for (const std::string& piece : pieces)
            lengths.push_back(piece.size());
        EXPECT_EQ(lengths, c.Lengths) << c.Name;
        EXPECT_EQ(p.Link.Sent, file) << c.Name;
    }
}

} // namespace
