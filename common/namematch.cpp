// Name match expressions: plain containment, or terms joined by & and | with
// parentheses, evaluated strictly left to right.
#include "common/namematch.h"

#include "common/textutil.h"

namespace {

constexpr size_t ShortCapacity = 255;

void CutShort(std::string& text)
{
    if (text.size() > ShortCapacity)
        text.resize(ShortCapacity);
}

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

bool NameContains(std::string text, std::string subject)
{
    CutShort(text);
    CutShort(subject);
    return Occurs(UpperText(std::move(text)), UpperText(std::move(subject)));
}

bool NameMatches(std::string pattern, std::string subject)
{
    CutShort(pattern);
    CutShort(subject);
    pattern = UpperText(std::move(pattern));
    subject = UpperText(std::move(subject));
    if (pattern.find('|') == std::string::npos && pattern.find('&') == std::string::npos)
        return Occurs(pattern, subject);
    std::string expression = NormaliseExpression(pattern);
    if (expression.empty())
        return false;
    return EvaluateExpression(SubstituteTerms(expression, subject)) == 'T';
}

std::string NormaliseExpression(std::string expression)
{
    CutShort(expression);
    if (expression.empty() || expression.front() != GroupOpen || expression.back() != GroupClose) {
        expression.insert(expression.begin(), GroupOpen);
        expression.push_back(GroupClose);
        CutShort(expression);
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
    CutShort(expression);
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
