// Name match expressions: plain containment, or terms joined by & and | with
// parentheses, evaluated strictly left to right.
#include "common/namematch.h"

#include <algorithm>

#include "platform/text.h"

namespace {

bool IsOperator(char c) { return c == '&' || c == '|'; }
bool IsStructure(char c) { return IsOperator(c) || c == GroupOpen || c == GroupClose; }
bool IsTruth(char c) { return c == 'T' || c == 'F'; }

bool Occurs(const std::string& term, const std::string& subject)
{
    return !term.empty() && subject.find(term) != std::string::npos;
}

// A group's contents must be a letter, then any number of (operators, letter).
// Anything else (an empty group, two letters side by side, a stray
// character, a trailing operator) has no value and is treated as false.
bool GroupWellFormed(const std::string& group)
{
    if (group.empty() || !IsTruth(group.front()) || !IsTruth(group.back()))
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

}  // namespace

namespace {

// The last pattern made ready, since callers ask about many names with one
// pattern in turn. Only a shortcut: the answers are those of a fresh form.
const NamePattern& ReadyPattern(std::string pattern, bool literally)
{
    thread_local std::string lastPattern;
    thread_local bool lastLiterally = false;
    thread_local bool ready = false;
    thread_local NamePattern form;
    if (!ready || literally != lastLiterally || pattern != lastPattern) {
        form = literally ? CompileNameText(pattern) : CompileNamePattern(pattern);
        lastPattern = std::move(pattern);
        lastLiterally = literally;
        ready = true;
    }
    return form;
}

}  // namespace

bool NameContains(std::string text, std::string subject)
{
    return MatchesName(ReadyPattern(std::move(text), true), subject);
}

bool NameMatches(std::string pattern, std::string subject)
{
    return MatchesName(ReadyPattern(std::move(pattern), false), subject);
}

std::string NormaliseExpression(std::string expression)
{
    expression = CutText(std::move(expression), ShortCapacity);
    if (expression.empty() || expression.front() != GroupOpen || expression.back() != GroupClose) {
        expression.insert(expression.begin(), GroupOpen);
        expression.push_back(GroupClose);
        expression = CutText(std::move(expression), ShortCapacity);
    }
    size_t opens = 0, closes = 0;
    for (char c : expression) {
        if (c == GroupOpen)
            ++opens;
        else if (c == GroupClose)
            ++closes;
    }
    if (opens > closes)
        expression.append(opens - closes, GroupClose);
    else if (closes > opens)
        expression.insert(0, closes - opens, GroupOpen);
    expression = CutText(std::move(expression), ShortCapacity);
    for (size_t i = 0; i + 1 < expression.size(); ++i) {
        char a = expression[i], b = expression[i + 1];
        if ((a == GroupOpen && IsOperator(b)) || (IsOperator(a) && b == GroupClose))
            return {};
    }
    return expression;
}

std::string SubstituteTerms(const std::string& expression, const std::string& subject)
{
    std::string truth;
    std::string term;
    for (char c : expression) {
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

char EvaluateExpression(std::string truth)
{
    // Every pass either wraps a string that has no open character (at most
    // once before the next reduction) or removes a group of at least one
    // letter, so the string shrinks; the bound only guards against a fault.
    size_t passes = 2 * truth.size() + 4;
    while (truth.size() > 1) {
        if (passes-- == 0)
            return 'F';
        size_t open = truth.rfind(GroupOpen);
        if (open == std::string::npos) {
            // A close with no open before it can never be paired.
            if (truth.find(GroupClose) != std::string::npos)
                return 'F';
            truth = std::string(1, GroupOpen) + truth + GroupClose;
            continue;
        }
        size_t close = truth.find(GroupClose, open + 1);
        if (close == std::string::npos)
            return 'F';
        std::string group = truth.substr(open + 1, close - open - 1);
        if (!GroupWellFormed(group))
            return 'F';
        truth.replace(open, close - open + 1, 1, EvaluateGroup(group));
    }
    return truth == "T" ? 'T' : 'F';
}

char EvaluateGroup(const std::string& group)
{
    if (!GroupWellFormed(group))
        return 'F';
    bool value = group.front() == 'T';
    bool pendingAnd = false;
    for (size_t i = 1; i < group.size(); ++i) {
        switch (group[i]) {
        case '&': pendingAnd = true; break;
        case '|': pendingAnd = false; break;
        case 'T':
            if (!pendingAnd)
                value = true;
            break;
        case 'F':
            if (pendingAnd)
                value = false;
            break;
        default: break;
        }
    }
    return value ? 'T' : 'F';
}

// ---- the compiled form

namespace {

// The truth string as the evaluation sees it, with each letter standing for
// a node of the tree instead of a value. Which groups the evaluation forms,
// and whether they are well formed, depends only on where the letters stand,
// never on their values, so the whole evaluation can be done once here.
struct Symbol {
    char C;  // a structure character, or 'T' for a value
    int32_t Node;
};

bool SymbolGroupWellFormed(const std::vector<Symbol>& truth, size_t from, size_t to)
{
    std::string shape;
    shape.reserve(to - from);
    for (size_t i = from; i < to; ++i)
        shape += truth[i].C;
    return GroupWellFormed(shape);
}

int32_t AddGroup(NamePattern& p, const std::vector<Symbol>& truth, size_t from, size_t to)
{
    if (to - from == 1)
        return truth[from].Node;
    NamePattern::Node group;
    group.First = static_cast<uint32_t>(p.Links.size());
    bool pendingAnd = false;
    for (size_t i = from; i < to; ++i) {
        char c = truth[i].C;
        if (IsOperator(c)) {
            pendingAnd = c == '&';
        } else {
            p.Links.push_back({pendingAnd, truth[i].Node});
            ++group.Count;
        }
    }
    p.Nodes.push_back(group);
    return static_cast<int32_t>(p.Nodes.size() - 1);
}

// Follows EvaluateExpression step by step; -1 wherever it would answer F
// whatever the letters are.
int32_t BuildTree(NamePattern& p, std::vector<Symbol> truth)
{
    size_t passes = 2 * truth.size() + 4;
    auto isOpen = [](const Symbol& s) { return s.C == GroupOpen; };
    auto isClose = [](const Symbol& s) { return s.C == GroupClose; };
    while (truth.size() > 1) {
        if (passes-- == 0)
            return -1;
        auto openAt = std::find_if(truth.rbegin(), truth.rend(), isOpen);
        if (openAt == truth.rend()) {
            if (std::any_of(truth.begin(), truth.end(), isClose))
                return -1;
            truth.insert(truth.begin(), Symbol{GroupOpen, -1});
            truth.push_back(Symbol{GroupClose, -1});
            continue;
        }
        size_t open = static_cast<size_t>(truth.rend() - openAt) - 1;
        auto closeAt = std::find_if(truth.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                                    truth.end(), isClose);
        if (closeAt == truth.end())
            return -1;
        size_t close = static_cast<size_t>(closeAt - truth.begin());
        if (!SymbolGroupWellFormed(truth, open + 1, close))
            return -1;
        int32_t node = AddGroup(p, truth, open + 1, close);
        truth.erase(truth.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                    truth.begin() + static_cast<std::ptrdiff_t>(close) + 1);
        truth[open] = Symbol{'T', node};
    }
    if (truth.size() == 1 && truth[0].C == 'T')
        return truth[0].Node;
    return -1;
}

// The upper-cased term occurs in the subject read upper-cased; the subject is
// never copied, and only the places where the term would still fit are tried.
bool OccursIn(const std::string& term, std::string_view subject)
{
    size_t length = term.size();
    if (length > subject.size())
        return false;
    const char* text = subject.data();
    const char* termText = term.data();
    // The first character is looked for in either case at once: a capital
    // and its small letter differ only in the bit 0x20.
    const char first = termText[0];
    const bool letter = first >= 'A' && first <= 'Z';
    const char fold = letter ? 0x20 : 0;
    const char folded = static_cast<char>(first | fold);
    size_t last = subject.size() - length;
    for (size_t at = 0; at <= last; ++at) {
        if (static_cast<char>(text[at] | fold) != folded)
            continue;
        size_t k = 1;
        while (k < length && AsciiUpper(text[at + k]) == termText[k])
            ++k;
        if (k == length)
            return true;
    }
    return false;
}

bool EvaluateNode(const NamePattern& p, const NamePattern::Node& node, std::string_view subject);

inline bool Member(const NamePattern& p, int32_t index, std::string_view subject)
{
    const NamePattern::Node& node = p.Nodes[static_cast<size_t>(index)];
    if (node.Term >= 0)
        return OccursIn(p.Terms[static_cast<size_t>(node.Term)], subject);
    return EvaluateNode(p, node, subject);
}

// Strictly left to right, like EvaluateGroup; a member whose value cannot
// change the running value is not looked at.
bool EvaluateNode(const NamePattern& p, const NamePattern::Node& node, std::string_view subject)
{
    const NamePattern::Link* link = &p.Links[node.First];
    const NamePattern::Link* end = link + node.Count;
    bool value = Member(p, link->Node, subject);
    while (++link != end) {
        // And with false stays false, or with true stays true.
        if (link->And == value)
            value = Member(p, link->Node, subject);
    }
    return value;
}

}  // namespace

NamePattern CompileNameText(std::string text)
{
    NamePattern p;
    text = CutText(std::move(text), ShortCapacity);
    if (text.empty())
        return p;
    p.Kind = NamePattern::Form::Text;
    p.Shortest = text.size();
    p.Terms.push_back(UpperText(std::move(text)));
    return p;
}

NamePattern CompileNamePattern(std::string pattern)
{
    pattern = CutText(std::move(pattern), ShortCapacity);
    pattern = UpperText(std::move(pattern));
    if (pattern.find('|') == std::string::npos && pattern.find('&') == std::string::npos)
        return CompileNameText(std::move(pattern));
    NamePattern p;
    std::string expression = NormaliseExpression(pattern);
    if (expression.empty())
        return p;

    // The terms become leaves, as SubstituteTerms turns them into letters.
    std::vector<Symbol> truth;
    std::string term;
    for (char c : expression) {
        if (!IsStructure(c)) {
            term += c;
            continue;
        }
        if (!term.empty()) {
            NamePattern::Node leaf;
            leaf.Term = static_cast<int32_t>(p.Terms.size());
            p.Terms.push_back(term);
            p.Nodes.push_back(leaf);
            truth.push_back(Symbol{'T', static_cast<int32_t>(p.Nodes.size() - 1)});
        }
        truth.push_back(Symbol{c, -1});
        term.clear();
    }
    p.Root = BuildTree(p, std::move(truth));
    if (p.Root < 0)
        return NamePattern{};
    p.Kind = NamePattern::Form::Expression;
    for (const std::string& t : p.Terms)
        p.Shortest = std::min(p.Shortest, t.size());
    return p;
}

bool MatchesName(const NamePattern& pattern, std::string_view subject)
{
    std::string_view name = subject.substr(0, ShortCapacity);
    if (name.size() < pattern.Shortest)
        return false;
    if (pattern.Kind == NamePattern::Form::Text)
        return OccursIn(pattern.Terms.front(), name);
    return Member(pattern, pattern.Root, name);
}
