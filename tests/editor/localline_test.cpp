// The editor's line input on the local keyboard.
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

struct LineCase {
    const char* Name;
    uint8_t Fill;
    std::string Keys;
    std::string Result;
    std::string Shown;  // row 1 from column 1, as many columns as given
};

struct LocalLine : ::testing::TestWithParam<LineCase> {};

const std::string Letters35 = "abcdefghijklmnopqrstuvwxyzABCDEFGHI";

TEST_P(LocalLine, EditsAndEnds)
{
    const LineCase& c = GetParam();
    FakePlatform& fake = InstallFakes();
    fake.Keyboard.Type(c.Keys);
    std::string result;
    try {
        result = ReadLocalLine(c.Fill, EditorFieldWidth);
    } catch (const InputExhausted&) {
        FAIL() << "the input did not end";
    }
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(RowText(1, 1, static_cast<int>(c.Shown.size())), c.Shown);
    // A line end follows in every case.
    EXPECT_EQ(ConWhereX(), 1);
    EXPECT_EQ(ConWhereY(), 2);
    EXPECT_TRUE(fake.Keyboard.Keys.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Editor, LocalLine,
    ::testing::Values(
        LineCase{"EnterEnds", 0, "Bob 2\r", "Bob 2", "Bob 2 "},
        LineCase{"CodeTenEndsLikeEnter", 0, "Bob\n", "Bob", "Bob "},
        LineCase{"EscShowsItsGlyphAndGivesNothing", 0, "Bob\x1B", "", "Bob\x1B "},
        LineCase{"The36thCharacterIsDropped", 0, Letters35 + "J\r", Letters35, Letters35 + " "},
        LineCase{"BackspaceAtTheMaximumRemovesThe35th", 177, Letters35 + "J\bZ\r",
                 Letters35.substr(0, 34) + "Z", Letters35.substr(0, 34) + "Z "},
        LineCase{"BackspaceWritesTheFill", 177, "abc\b\b\r", "a", "a\xB1\xB1 "},
        LineCase{"BackspaceOnAnEmptyFieldDoesNothing", 177, "\b\bab\r", "ab", "ab "},
        // A 0 is dropped; the scan code after it is a character.
        LineCase{"ExtendedKeyEntersItsScanCode", 0, Up + "i\r", "Hi", "Hi "},
        // Esc at the maximum is not shown, but still ends with nothing.
        LineCase{"EscAtTheMaximum", 0, Letters35 + "\x1B", "", Letters35 + " "}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace editortest
