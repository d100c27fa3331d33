// Name match expressions: plain containment and & / | expressions.
#include <gtest/gtest.h>

#include "common/namematch.h"

namespace {

const char* const Mary = "Mary Ann Hollis";

TEST(NameMatchTest, WorkedExamplesAgainstOneSubject)
{
    struct Case {
        const char* pattern;
        const char* normalised;  // nullptr in plain mode
        bool matches;
    } cases[] = {
        {"hollis", nullptr, true},
        {"mary hollis", nullptr, false},
        {"", nullptr, false},
        {"(ann)", nullptr, false},
        {"mary&hollis", "(MARY&HOLLIS)", true},
        {"mary&smith", "(MARY&SMITH)", false},
        {"smith|ann", "(SMITH|ANN)", true},
        {"ann|bo&smith", "(ANN|BO&SMITH)", false},
        {"ann|(bo&smith)", "(ANN|(BO&SMITH))", true},
        {"(mary|jo)&hollis", "((MARY|JO)&HOLLIS)", true},
        {"(mary|jo", "((MARY|JO))", true},
        {"mary)|(ann", "(MARY)|(ANN)", true},
        {"mary & hollis", "(MARY & HOLLIS)", true},
        {"ann & mary", "(ANN & MARY)", false},
        {"mary&", "", false},
        {"|hollis", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameMatches(c.pattern, Mary), c.matches) << c.pattern;
        if (c.normalised) {
            std::string upper = c.pattern;
            for (char& ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(NormaliseExpression(upper), c.normalised) << c.pattern;
        }
    }
}

TEST(NameMatchTest, EdgeCases)
{
    struct Case {
        const char* pattern;
        const char* subject;
        bool matches;
    } cases[] = {
        {"", "", false},
        {"a", "", false},
        {"a|b", "", false},
        {"hOlLiS", Mary, true},
        {"\x81", "\x9A", false},           // accented letters keep their case
        {"\x81", "x\x81y", true},
        {"hollis ", Mary, false},          // spaces count
        {"mary&|smith", Mary, true},       // of two operators the last counts
        {"smith&|mary", Mary, true},
        {"mary&&smith", Mary, false},
        {"mary&&hollis", Mary, true},
        {"(((mary|jo)&hollis", Mary, true},  // missing closes added at the end
        {"mary|jo))&hollis", Mary, true},    // missing opens put in front
        {"&", Mary, false},
        {"|&|", Mary, false},
        {"(|)", Mary, false},
        // Patterns with no defined value answer false.
        {"a&()", "a", false},
        {"()|a", "a", false},
        {"(a)(b)|c", "abc", false},
        {"(a)b|c", "abc", false},
        {"))((a|b", "ab", false},
        {"a)|b)((c", "abc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameMatches(c.pattern, c.subject), c.matches) << c.pattern << " ~ " << c.subject;
}

TEST(NameMatchTest, EachCallStandsAlone)
{
    const char* subjects[] = {"Bo Smith", Mary, "Jo Hollis", "Mary Smith"};
    const bool expected[] = {false, true, true, false};
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(NameMatches("(mary|jo)&hollis", subjects[i]), expected[i]) << subjects[i];
}

TEST(NameMatchTest, MalformedTruthStringsGiveFalse)
{
    struct Case {
        const char* truth;
        char result;
    } cases[] = {
        {"(T|F)", 'T'},  {"T&F|T", 'T'}, {"(T)|(F)", 'T'}, {"((T|F)&T)", 'T'},
        {"", 'F'},       {"(", 'F'},     {")", 'F'},       {"&", 'F'},       {"()", 'F'},
        {"(TT)", 'F'},   {"T)", 'F'},    {"T)(", 'F'},     {"(T&)", 'F'},    {"X", 'F'},
        {"(T|X)", 'F'},  {")(T", 'F'},   {"((((", 'F'},    {"))))", 'F'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateExpression(c.truth), c.result) << '"' << c.truth << '"';

    struct GroupCase {
        const char* group;
        char result;
    } groups[] = {
        {"T", 'T'},  {"F", 'F'},     {"T|F&F", 'F'}, {"F|T", 'T'}, {"T&|F", 'T'},
        {"", 'F'},   {"TT", 'F'},    {"&T", 'F'},    {"T&", 'F'},  {"T(F", 'F'},
    };
    for (const auto& g : groups)
        EXPECT_EQ(EvaluateGroup(g.group), g.result) << '"' << g.group << '"';
}

TEST(NameMatchTest, TermsBecomeTruthLetters)
{
    EXPECT_EQ(SubstituteTerms("((MARY|JO)&HOLLIS)", "MARY ANN HOLLIS"), "((T|F)&T)");
    EXPECT_EQ(SubstituteTerms("(A&&B)", "B"), "(F&&T)");
}

TEST(NameMatchTest, LongPatternsAreCutAndStillAnswer)
{
    std::string opens(300, '(');
    EXPECT_FALSE(NameMatches(opens + "a|b", "a"));
    // Cut to 255 on the way; only a sound answer matters here.
    std::string closes(300, ')');
    NameMatches("a|b" + closes, "a");
    NameMatches(std::string(400, '|') + closes + opens, std::string(400, 'a'));
    std::string terms;
    for (int i = 0; i < 100; ++i)
        terms += "x|";
    EXPECT_TRUE(NameMatches(terms + "x", "x"));
}

}  // namespace

namespace {

TEST(NameContains, TakesEveryCharacterLiterally)
{
    struct Case {
        const char* Text;
        const char* Subject;
        bool Expected;
    } cases[] = {
        {"hollis", "Mary Ann Hollis", true},
        {"mary|zed", "Mary Ann Hollis", false},
        {"Tom & Jerry", "tom & jerry smith", true},
        {"tom&jerry", "Tom Jerry", false},
        {"(ann)", "Mary (Ann) Hollis", true},
        {"", "Mary Ann Hollis", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameContains(c.Text, c.Subject), c.Expected) << c.Text << " in " << c.Subject;
}

}  // namespace
