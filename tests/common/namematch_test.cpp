// Name match expressions: plain containment and & / | expressions.
#include <gtest/gtest.h>

#include <random>

#include "common/namematch.h"
#include "platform/text.h"

namespace {

const char* const Mary = "Mary Ann Hollis";

TEST(NameMatchTest, WorkedExamplesAgainstOneSubject)
{
    // Operators have no precedence and run from left to right: "ann|bo&smith" is T|F&F, where T|F
    // gives T and T&F then gives F. Parentheses round "bo&smith" make it T|F, true. Spaces belong
    // to the terms, so "ann & mary" looks for " MARY", which a subject starting with that name
    // does not hold.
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
            // The expected forms are in capitals, so the pattern is raised before it is
            // normalised. The cast matters because toupper is undefined for negative values other
            // than EOF.
            std::string upper = c.pattern;
            for (char& ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(NormaliseExpression(upper), c.normalised) << c.pattern;
        }
    }
}

TEST(NameMatchTest, EdgeCases)
{
    // Balancing the parentheses does not make a pattern valid: "(a)(b)|c" comes down to TT|T, two
    // values with no operator between them, and "a&()" holds an empty group. Both are false even
    // though their letters occur in the subject.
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
    // The second round asks the same questions after other subjects, so a term's result kept from
    // an earlier call would show.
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

    // A group is what stands between one pair of parentheses, so a parenthesis inside it is as
    // malformed as a missing value.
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
    // Nothing stands between the two operators, so no letter is made there; both operators are
    // copied and the group evaluation deals with them.
    EXPECT_EQ(SubstituteTerms("(A&&B)", "B"), "(F&&T)");
}

TEST(NameContains, TakesEveryCharacterLiterally)
{
    // Here '&', '|' and parentheses are ordinary characters, so "tom&jerry" needs that very text
    // in the name. An empty text matches nothing, not even an empty name.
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

// ---- The compiled form against the algorithm as written, step by step.

namespace {
namespace literal {

// Hides the constant of the same name from platform/text.h, so the reference algorithm in this
// namespace uses nothing from there.
constexpr size_t ShortCapacity = 255;

void CutShort(std::string& text)
{
    if (text.size() > ShortCapacity)
        text.resize(ShortCapacity);
}

// Bytes above 127 fall outside a to z whether char is signed or not, so accented letters stay as
// they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return text;
}

bool IsOperator(char c) { return c == '&' || c == '|'; }
bool IsStructure(char c) { return IsOperator(c) || c == '(' || c == ')'; }
bool IsTruth(char c) { return c == 'T' || c == 'F'; }

// The empty test is needed because find reports an empty term at position 0 of every subject.
bool Occurs(const std::string& term, const std::string& subject)
{
    return !term.empty() && subject.find(term) != std::string::npos;
}

bool GroupWellFormed(const std::string& group)
{
    if (group.empty() || !IsTruth(group.front()) || !IsTruth(group.back()))
        return false;
    // Set by an operator and cleared by a value, so "T&&F" passes while "TF" fails. The checks on
    // both ends have already refused an operator in first or last place.
    bool afterOperator = false;
    for (size_t i = 1; i < group.size(); ++i) {
        char c = group[i];
        if (IsOperator(c)) {
            afterOperator = true;
        } else if (IsTruth(c)) {
            if (!afterOperator)
                return false;
            afterOperator = false;
        } else {
            return false;
        }
    }
    return true;
}

std::string Normalise(std::string e)
{
    CutShort(e);
    if (e.empty() || e.front() != '(' || e.back() != ')') {
        e = "(" + e + ")";
        // A pattern of 255 characters becomes 257 when wrapped, so the cut takes its last
        // character and the new close; the balancing below then supplies a close.
        CutShort(e);
    }
    // Only the numbers of opens and closes are compared, not their places. "(((MARY|JO)&HOLLIS" is
    // wrapped to 4 opens and 2 closes and gets 2 closes at the end.
    size_t opens = 0, closes = 0;
    for (char c : e) {
        opens += c == '(';
        closes += c == ')';
    }
    if (opens > closes)
        e.append(opens - closes, ')');
    else if (closes > opens)
        e.insert(0, closes - opens, '(');
    // This cut can undo the balance: 245 opens and "A|B" come to 246 opens and, after the cut,
    // only 6 closes. Evaluate then runs out of closes and answers F.
    CutShort(e);
    // An operator just inside a parenthesis lacks a term on that side. The empty result tells
    // Matches that there is no match.
    for (size_t i = 0; i + 1 < e.size(); ++i)
        if ((e[i] == '(' && IsOperator(e[i + 1])) || (IsOperator(e[i]) && e[i + 1] == ')'))
            return {};
    return e;
}

std::string Substitute(const std::string& e, const std::string& subject)
{
    std::string truth, term;
    // A term is judged when the structure character after it arrives. A term at the very end gets
    // no letter, but only a cut can leave a normalised expression ending in one.
    for (char c : e) {
        if (!IsStructure(c)) {
            term += c;
            continue;
        }
        if (!term.empty())
            truth += Occurs(term, subject) ? 'T' : 'F';
        truth += c;
        term.clear();
    }
    return truth;
}

char Group(const std::string& g)
{
    if (!GroupWellFormed(g))
        return 'F';
    // The running value changes in two cases only: T after '|' sets it and F after '&' clears it.
    // For T|F&F it starts true, stays true at the first F and turns false at the second.
    bool value = g.front() == 'T';
    bool pendingAnd = false;
    for (size_t i = 1; i < g.size(); ++i) {
        if (g[i] == '&')
            pendingAnd = true;
        else if (g[i] == '|')
            pendingAnd = false;
        else if (g[i] == 'T' && !pendingAnd)
            value = true;
        else if (g[i] == 'F' && pendingAnd)
            value = false;
    }
    return value ? 'T' : 'F';
}

char Evaluate(std::string truth)
{
    // A bound on the loop. Reducing a group takes at least two characters away, as "(T)" becomes
    // "T", and a bare expression is wrapped only when no parentheses are left.
    size_t passes = 2 * truth.size() + 4;
    while (truth.size() > 1) {
        if (passes-- == 0)
            return 'F';
        // No open follows the last one, so the first close after it ends an innermost group:
        // "((T|F)&T)" becomes "(T&T)", then "T".
        size_t open = truth.rfind('(');
        if (open == std::string::npos) {
            if (truth.find(')') != std::string::npos)
                return 'F';
            truth = "(" + truth + ")";
            continue;
        }
        size_t close = truth.find(')', open + 1);
        if (close == std::string::npos)
            return 'F';
        std::string group = truth.substr(open + 1, close - open - 1);
        if (!GroupWellFormed(group))
            return 'F';
        truth.replace(open, close - open + 1, 1, Group(group));
    }
    // Texts of one character or none skip the loop, so "", "X" and a lone parenthesis end here as
    // F.
    return truth == "T" ? 'T' : 'F';
}

bool Matches(std::string pattern, std::string subject)
{
    // Both texts are cut before the search for operators, so an operator beyond character 255 does
    // not make the pattern an expression.
    CutShort(pattern);
    CutShort(subject);
    pattern = Upper(pattern);
    subject = Upper(subject);
    if (pattern.find('|') == std::string::npos && pattern.find('&') == std::string::npos)
        return Occurs(pattern, subject);
    std::string e = Normalise(pattern);
    return !e.empty() && Evaluate(Substitute(e, subject)) == 'T';
}

}  // namespace literal

TEST(NameMatchTest, LongPatternsAreCutAndStillAnswer)
{
    // The cut leaves 255 opens and no operator, so this is a plain search for a run of parentheses
    // that the subject does not hold.
    std::string opens(300, '(');
    EXPECT_FALSE(NameMatches(opens + "a|b", "a"));
    // Cut to 255 on the way: the answer is the one the algorithm gives to
    // the cut texts.
    std::string closes(300, ')');
    for (const auto& [pattern, subject] :
         {std::pair<std::string, std::string>{"a|b" + closes, "a"},
          {std::string(400, '|') + closes + opens, std::string(400, 'a')}})
        EXPECT_EQ(NameMatches(pattern, subject), literal::Matches(pattern, subject));
    // 201 characters, or 203 once wrapped, so nothing is cut and all 101 terms take part.
    std::string terms;
    for (int i = 0; i < 100; ++i)
        terms += "x|";
    EXPECT_TRUE(NameMatches(terms + "x", "x"));
}

}  // namespace

namespace {

// Random texts over a few letters of both cases, the structure characters
// and a space, so that terms often occur, groups nest and break, and every
// kind of malformed pattern turns up.
std::string RandomText(std::mt19937& rng, const std::string& alphabet, size_t longest)
{
    // A length of 0 is allowed, so empty patterns and subjects are tried too. The alphabet must
    // not be empty, or size() - 1 would wrap round.
    std::uniform_int_distribution<size_t> length(0, longest);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text(length(rng), ' ');
    for (char& c : text)
        c = alphabet[pick(rng)];
    return text;
}

TEST(CompiledNamePattern, AnswersAsTheAlgorithmForRandomPatterns)
{
    std::mt19937 rng(20240611);
    // Repeated characters are drawn more often: of these 13, '|' has three places, '&' and '(' two
    // each and ')' one, so unbalanced patterns are common.
    const std::string patternChars = "abAB(()&&||| ";
    const std::string subjectChars = "abAB ";
    for (int round = 0; round < 20000; ++round) {
        std::string pattern = RandomText(rng, patternChars, round % 10 == 0 ? 60 : 14);
        // Compiled once for all eight subjects, so anything one match left behind in the form
        // would upset the next.
        NamePattern compiled = CompileNamePattern(pattern);
        for (int s = 0; s < 8; ++s) {
            std::string subject = RandomText(rng, subjectChars, 8);
            bool expected = literal::Matches(pattern, subject);
            ASSERT_EQ(MatchesName(compiled, subject), expected)
                << '"' << pattern << "\" ~ \"" << subject << '"';
            ASSERT_EQ(NameMatches(pattern, subject), expected);
        }
    }
}

TEST(CompiledNamePattern, AnswersAsTheAlgorithmWhereTextsAreCut)
{
    // Around the 255-character cut: wrapping, balancing and long subjects.
    std::mt19937 rng(7);
    const std::string patternChars = "ab(()&|";
    for (int round = 0; round < 2000; ++round) {
        // The run in front is 245 to 264 characters long, of opens in odd rounds and of 'a' in
        // even ones, so the cut falls now in the random tail and now in the run itself.
        std::string pattern = std::string(245 + round % 20, round % 2 ? '(' : 'a') +
                              RandomText(rng, patternChars, 20);
        // With 250 'x' in front only the first five random letters survive the cut; with 255 or
        // more none do, and a term found only there must not match.
        std::string subject = std::string(250 + round % 10, 'x') + RandomText(rng, "ab", 10);
        NamePattern compiled = CompileNamePattern(pattern);
        ASSERT_EQ(MatchesName(compiled, subject), literal::Matches(pattern, subject))
            << '"' << pattern << "\" ~ \"" << subject << '"';
    }
}

TEST(CompiledNamePattern, OneFormServesManyNames)
{
    // The two forms are used in turn on the same names, so neither may depend on the other.
    // "Mary|Ann Smith" satisfies both: the expression finds SMITH and MARY, the text finds its '|'
    // literally.
    NamePattern smithAnd = CompileNamePattern("smith&(john|mary)");
    NamePattern text = CompileNameText("mary|ann");
    struct Case {
        const char* Subject;
        bool Expression;
        bool Text;
    } cases[] = {
        {"John Smith", true, false},
        {"Mary Smithson", true, false},
        {"Bo Smith", false, false},
        {"John Jones", false, false},
        {"Mary|Ann Smith", true, true},
        {"", false, false},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            EXPECT_EQ(MatchesName(smithAnd, c.Subject), c.Expression) << c.Subject;
            EXPECT_EQ(MatchesName(text, c.Subject), c.Text) << c.Subject;
        }
}

}  // namespace
