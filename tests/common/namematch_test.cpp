// Name match expressions: plain containment and & / | expressions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "common/namematch.h"
#include "platform/text.h"

namespace {

// The algorithm as written, step by step: the compiled form is held to it.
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

// The cases the evaluation leaves without a value (an empty group, two
// letters side by side, a stray character) are false, as in the program; a
// trailing operator is not among them, since it only sets the one pending.
bool GroupWellFormed(const std::string& group)
{
    if (group.empty() || !IsTruth(group.front()))
        return false;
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
        {"(TT)", 'F'},   {"T)", 'F'},    {"T)(", 'F'},     {"X", 'F'},
        // A trailing operator, as a cut leaves it, keeps the value before it.
        {"(T&)", 'T'},   {"(T|)", 'T'},  {"(F|)", 'F'},    {"(T)|", 'T'},    {"(F&T|)", 'F'},
        {"(T|X)", 'F'},  {")(T", 'F'},   {"((((", 'F'},    {"))))", 'F'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(literal::Evaluate(c.truth), c.result) << '"' << c.truth << '"';

    struct GroupCase {
        const char* group;
        char result;
    } groups[] = {
        {"T", 'T'},  {"F", 'F'},     {"T|F&F", 'F'}, {"F|T", 'T'}, {"T&|F", 'T'},
        {"T&", 'T'}, {"F|&", 'F'},
        {"", 'F'},   {"TT", 'F'},    {"&T", 'F'},    {"T(F", 'F'},
    };
    for (const auto& g : groups)
        EXPECT_EQ(literal::Group(g.group), g.result) << '"' << g.group << '"';
}

TEST(NameMatchTest, TermsBecomeTruthLetters)
{
    EXPECT_EQ(literal::Substitute("((MARY|JO)&HOLLIS)", "MARY ANN HOLLIS"), "((T|F)&T)");
    EXPECT_EQ(literal::Substitute("(A&&B)", "B"), "(F&&T)");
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

// ---- The compiled form against the algorithm as written.

namespace {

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

// Wrapping a 254-character pattern pushes its closing character past the
// cut, so its last term is lost and its last operator stays: the group then
// has the value of what stands before the operator.
TEST(NameMatchTest, APatternCutAfterItsLastOperatorKeepsTheValueBefore)
{
    const std::string x251(251, 'x');
    struct Case {
        std::string Pattern;
        std::string Subject;
        bool Expected;
    } cases[] = {
        {x251 + ")|y", x251, true},
        {x251 + ")&y", x251, true},
        {x251 + ")|y", "y", false},
        {x251 + ")&|y", x251, true},
    };
    for (const auto& c : cases) {
        std::string upper = c.Pattern;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        std::string subject = c.Subject;
        for (char& ch : subject)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        std::string normalised = NormaliseExpression(upper);
        ASSERT_EQ(normalised.size(), 255u) << c.Pattern.size();
        EXPECT_EQ(literal::Evaluate(literal::Substitute(normalised, subject)) == 'T', c.Expected)
            << normalised.substr(250);
        EXPECT_EQ(NameMatches(c.Pattern, c.Subject), c.Expected) << c.Pattern.size();
        EXPECT_EQ(MatchesName(CompileNamePattern(c.Pattern), c.Subject), c.Expected);
        EXPECT_EQ(literal::Matches(c.Pattern, c.Subject), c.Expected);
    }
}

// The search for a term's first character works on many bytes at a time:
// every place of the subject must still be tried, in either case, up to the
// last place where the term fits, and no further; and a subject is cut at
// 255 characters before it is searched.
TEST(NameMatchTest, ATermIsFoundAtEveryPlaceOfTheSubject)
{
    struct Term {
        const char* Text;
        char Filler;  // what the rest of the subject is made of
    } terms[] = {
        {"q", 'a'}, {"Zachary Quinn", 'z'}, {"o'neill", '.'}, {"\x81x", '\x81'}, {"x", '\0'},
    };
    for (const auto& t : terms) {
        const std::string text = t.Text;
        const NamePattern compiled = CompileNameText(text);
        std::string upper = text;
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 32);
        for (size_t size : {text.size(), size_t{7}, size_t{8}, size_t{9}, size_t{16}, size_t{17},
                            size_t{35}, size_t{40}, size_t{254}, size_t{255}, size_t{300}}) {
            if (size < text.size())
                continue;
            for (size_t at = 0; at + text.size() <= size; ++at) {
                for (const std::string& form : {text, upper}) {
                    std::string subject(size, t.Filler);
                    subject.replace(at, form.size(), form);
                    const bool expected = at + form.size() <= ShortCapacity;
                    SCOPED_TRACE(std::string(t.Text) + " at " + std::to_string(at) + " of " +
                                 std::to_string(size));
                    ASSERT_EQ(MatchesName(compiled, subject), expected);
                    ASSERT_EQ(NameContains(text, subject), expected);
                    ASSERT_EQ(literal::Matches(form, subject), expected);
                    // Cut short by the subject's end, the term is not there.
                    if (text.size() > 1 && at + text.size() == size) {
                        ASSERT_FALSE(MatchesName(compiled, subject.substr(0, size - 1)));
                    }
                }
            }
        }
    }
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

// An expression's term is looked for only in a name that holds each of its
// characters in some case, as the set of a name's characters tells: here
// the characters of each group share their place in that set, a capital
// and its small letter as well as characters that are not the same in any
// case, so that a set that cannot tell them apart must still give the
// algorithm's answer.
TEST(CompiledNamePattern, AnswersAsTheAlgorithmForCharactersThatShareTheirPlace)
{
    struct Case {
        const char* Pattern;
        const char* Subject;
        bool Expected;
    } cases[] = {
        {"mary&ann", "MARY ANN", true},
        {"a!&b", "A!B", true},
        {"a!&b", "AAB", false},     // ! and A share their place
        {"\x81|zed", "\xA1", false},  // as do these, but no case joins them
        {"\x81|zed", "x\x81", true},
        {"q1&b", "Q1B", true},
        {"q1&b", "QQB", false},
        {"@|`x", "`X", true},
        {"@|`x", "@", true},
        {"@&x", "`X", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(literal::Matches(c.Pattern, c.Subject), c.Expected) << c.Pattern;
        EXPECT_EQ(MatchesName(CompileNamePattern(c.Pattern), c.Subject), c.Expected)
            << c.Pattern << " ~ " << c.Subject;
    }
    std::mt19937 rng(31);
    const std::string sharing = "aA!\x81\xA1qQ1@`";
    for (int round = 0; round < 5000; ++round) {
        std::string pattern = RandomText(rng, sharing + "(&|", 12);
        NamePattern compiled = CompileNamePattern(pattern);
        for (int s = 0; s < 8; ++s) {
            std::string subject = RandomText(rng, sharing + " ", 10);
            ASSERT_EQ(MatchesName(compiled, subject), literal::Matches(pattern, subject))
                << '"' << pattern << "\" ~ \"" << subject << '"';
        }
    }
}

TEST(CompiledNamePattern, AnswersAsTheAlgorithmWhereTextsAreCut)
{
    // Around the 255-character cut: wrapping, balancing and long subjects.
    // The long runs of x occur in the subjects, so that the cut falls
    // among terms that are true as well as false.
    std::mt19937 rng(7);
    const std::string patternChars = "xy(()&|";
    const char leads[] = {'(', 'a', 'x', ')'};
    for (int round = 0; round < 8000; ++round) {
        std::string pattern = std::string(235 + round % 30, leads[round % 4]) +
                              RandomText(rng, patternChars, 24);
        std::string subject = std::string(240 + round % 20, 'x') + RandomText(rng, "xy", 10);
        NamePattern compiled = CompileNamePattern(pattern);
        bool expected = literal::Matches(pattern, subject);
        ASSERT_EQ(MatchesName(compiled, subject), expected)
            << '"' << pattern << "\" ~ \"" << subject << '"';
        ASSERT_EQ(NameMatches(pattern, subject), expected);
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

// Names laid out as in records of 152 bytes, the name's field (a length byte
// and 35 characters) at 80, in a buffer that ends with the last record, so
// that a read past what the scan may touch shows under the sanitizers.
struct NameFields {
    static constexpr size_t Stride = 152, Offset = 80, Capacity = 35;
    std::vector<uint8_t> Bytes;
    explicit NameFields(size_t count) : Bytes(count * Stride) {}
    size_t Count() const { return Bytes.size() / Stride; }
    // The length byte as given (above 35 reads as 35); what follows the name
    // in its field is left as it was.
    void Put(size_t i, uint8_t lengthByte, const std::string& text)
    {
        uint8_t* field = Bytes.data() + i * Stride + Offset;
        field[0] = lengthByte;
        std::memcpy(field + 1, text.data(), std::min(text.size(), Capacity));
    }
    std::string Name(size_t i) const
    {
        const uint8_t* field = Bytes.data() + i * Stride + Offset;
        return std::string(reinterpret_cast<const char*>(field + 1),
                           std::min<size_t>(field[0], Capacity));
    }
    size_t Find(const NamePattern& pattern, size_t from = 0) const
    {
        return from + FindMatchingName(pattern, Bytes.data() + from * Stride + Offset, Stride,
                                       Count() - from, Capacity);
    }
};

TEST(FindMatchingName, FindsTheTermAtEveryPlaceOfEveryField)
{
    // Term lengths for one, two and three sixteens of places, on both sides
    // of each edge between them (a 35-byte field has 36 - length places: 3
    // and 4 letters have 33 and 32, 19 and 20 have 17 and 16), and the whole
    // field.
    for (const std::string term :
         {"q", "Zo", "ann", "jean", "zachary quinn", "bartholomew jenkins", "alexandria whitcombe",
          "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyzabcdefghi"}) {
        const NamePattern pattern = CompileNameText(term);
        for (size_t length = term.size(); length <= NameFields::Capacity; ++length) {
            // One field for each place, the term there in capitals; its
            // first and last characters alone in the fields before it.
            const size_t places = length - term.size() + 1;
            NameFields fields(2 * places + 1);
            for (size_t at = 0; at < places; ++at) {
                std::string decoy(length, '.');
                decoy[at] = term.front();
                decoy[at + term.size() - 1] = term.back();
                fields.Put(2 * at, static_cast<uint8_t>(length), decoy);
                std::string name(length, '.');
                for (size_t k = 0; k < term.size(); ++k)
                    name[at + k] = AsciiUpper(term[k]);
                fields.Put(2 * at + 1, static_cast<uint8_t>(length), name);
            }
            // The term in the bytes after a name's length is not in the name.
            fields.Put(2 * places, static_cast<uint8_t>(length - 1),
                       std::string(length - term.size(), '.') + term);
            for (size_t at = 0; at < places; ++at) {
                // Up to two characters, the decoy is the term itself.
                size_t expected = term.size() <= 2 ? 2 * at : 2 * at + 1;
                ASSERT_EQ(fields.Find(pattern, 2 * at), expected)
                    << term << " at " << at << " of " << length;
            }
            ASSERT_EQ(fields.Find(pattern, 2 * places), fields.Count()) << term << ", " << length;
        }
    }
}

TEST(FindMatchingName, AnswersAsMatchesNameForRandomFields)
{
    std::mt19937 rng(1911);
    const std::string nameChars = "abAB z";
    std::uniform_int_distribution<int> lengthByte(0, 40);
    for (int round = 0; round < 3000; ++round) {
        // Counts that do and do not fill groups of four.
        NameFields fields(1 + static_cast<size_t>(round % 11));
        for (size_t i = 0; i < fields.Count(); ++i)
            fields.Put(i, static_cast<uint8_t>(lengthByte(rng)), RandomText(rng, nameChars, 40));
        const std::string text = RandomText(rng, round % 3 ? "abAB z" : "ab(&|", 1 + round % 9);
        for (const NamePattern& pattern : {CompileNameText(text), CompileNamePattern(text)}) {
            size_t expected = fields.Count();
            for (size_t i = 0; i < fields.Count() && expected == fields.Count(); ++i)
                if (MatchesName(pattern, fields.Name(i)))
                    expected = i;
            ASSERT_EQ(fields.Find(pattern), expected) << '"' << text << '"';
        }
    }
}

}  // namespace
