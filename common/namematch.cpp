// Name match expressions: plain containment, or terms joined by & and | with
// parentheses, evaluated strictly left to right.
#include "common/namematch.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/text.h"

namespace {

bool IsOperator(char c) { return c == '&' || c == '|'; }
bool IsStructure(char c) { return IsOperator(c) || c == GroupOpen || c == GroupClose; }
bool IsTruth(char c) { return c == 'T' || c == 'F'; }

// A group's contents must be a letter, then any number of (operators,
// letter), and may end in operators: a pattern cut at 255 characters can
// lose the term after its last operator, and an operator only sets the one
// pending, so the group keeps the value before it. Anything else (an empty
// group, two letters side by side, a stray character) has no value and is
// treated as false.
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

// Eight bytes of the subject as one word, the first byte lowest whatever the
// machine's byte order, so that a byte's place is its bit place / 8.
inline uint64_t LoadWord(const char* at)
{
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The bytes from at to the end of the text, fewer than eight, the same way;
// the word is read whole where the text is long enough, so that no byte
// outside the text is touched.
inline uint64_t LoadTail(const char* text, size_t size, size_t at)
{
    if (size >= 8)
        return LoadWord(text + size - 8) >> (8 * (at + 8 - size));
    uint64_t word = 0;
    for (size_t i = size; i-- > at;)
        word = word << 8 | static_cast<uint8_t>(text[i]);
    return word;
}

// The top bit of every byte of the word that is zero, and no other bit: the
// add cannot carry from one byte into the next since the top bits are masked
// off first.
constexpr uint64_t ZeroBytes(uint64_t word)
{
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((word & Low7) + Low7) | word | Low7);
}

constexpr uint64_t EveryByte(uint8_t byte) { return 0x0101010101010101ull * byte; }

// The rest of the term after its first character, at the place given.
inline bool RestMatches(const char* text, const std::string& term)
{
    size_t length = term.size();
    for (size_t k = 1; k < length; ++k)
        if (AsciiUpper(text[k]) != term[k])
            return false;
    return true;
}

// Bit c & 31 for every character c of the text: a capital and its small
// letter differ only in the bit 0x20 and so share a bit. A term whose set
// has a bit that a name's lacks cannot occur in it.
uint32_t ByteSet(std::string_view text)
{
    uint32_t set = 0;
    for (char c : text)
        set |= uint32_t{1} << (static_cast<uint8_t>(c) & 31);
    return set;
}

NamePattern::Term MakeTerm(std::string upper)
{
    NamePattern::Term term;
    const uint8_t first = static_cast<uint8_t>(upper[0]);
    const bool letter = first >= 'A' && first <= 'Z';
    term.Fold = EveryByte(letter ? 0x20 : 0);
    term.First = EveryByte(static_cast<uint8_t>(first | (letter ? 0x20 : 0)));
    term.Bytes = ByteSet(upper);
    term.Text = std::move(upper);
    return term;
}

// The term occurs in the subject read upper-cased; the subject is never
// copied, and only the places where the term would still fit are tried.
// The places that hold the term's first character are found eight at a
// time: a capital and its small letter differ only in the bit 0x20, so
// setting that bit in every byte finds both cases at once.
bool OccursIn(const NamePattern::Term& term, std::string_view subject, size_t readable)
{
    const size_t length = term.Text.size();
    const size_t size = subject.size();
    if (length > size)
        return false;
    const char* text = subject.data();
    const size_t places = size - length + 1;
    for (size_t at = 0; at < places; at += 8) {
        // Places past the last one are masked off.
        uint64_t word = at + 8 <= readable ? LoadWord(text + at) : LoadTail(text, size, at);
        uint64_t hits = ZeroBytes((word | term.Fold) ^ term.First);
        if (places - at < 8)
            hits &= (uint64_t{1} << (8 * (places - at))) - 1;
        while (hits != 0) {
            size_t place = at + static_cast<size_t>(std::countr_zero(hits)) / 8;
            if (RestMatches(text + place, term.Text))
                return true;
            hits &= hits - 1;
        }
    }
    return false;
}

// The subject of an expression, with the set of its characters.
struct Subject {
    std::string_view Text;
    size_t Readable;
    uint32_t Bytes;
};

bool EvaluateNode(const NamePattern& p, const NamePattern::Node& node, const Subject& subject);

inline bool Member(const NamePattern& p, int32_t index, const Subject& subject)
{
    const NamePattern::Node& node = p.Nodes[static_cast<size_t>(index)];
    if (node.Term < 0)
        return EvaluateNode(p, node, subject);
    // Most terms of an expression are not in a given name, and most such
    // terms have a character the name lacks: those need no search.
    const NamePattern::Term& term = p.Terms[static_cast<size_t>(node.Term)];
    return (term.Bytes & ~subject.Bytes) == 0 && OccursIn(term, subject.Text, subject.Readable);
}

// Strictly left to right, like EvaluateGroup; a member whose value cannot
// change the running value is not looked at.
bool EvaluateNode(const NamePattern& p, const NamePattern::Node& node, const Subject& subject)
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
    p.Terms.push_back(MakeTerm(UpperText(std::move(text))));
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
            p.Terms.push_back(MakeTerm(term));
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
    for (const NamePattern::Term& t : p.Terms)
        p.Shortest = std::min(p.Shortest, t.Text.size());
    return p;
}

namespace {

// Sixteen bytes as one value: the compiler does the work for all of them at
// once where the machine can, and byte by byte where it cannot.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

inline Bytes16 Load16(const void* at)
{
    Bytes16 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// 0xFF bytes then zeros: the sixteen bytes read at 48 - n + 16k mark which
// of the places 16k to 16k + 15 lie below n (n from 0 to 48).
alignas(64) constexpr uint8_t PlacesBelow[96] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline Bytes16 Every16(uint8_t byte)
{
    Bytes16 v;
    for (size_t i = 0; i < sizeof v; ++i)
        v[i] = byte;
    return v;
}

// A character of a term as the search looks for it in either case: the
// bytes of the text with Fold set in them equal Byte.
struct Wanted {
    Bytes16 Fold;
    Bytes16 Byte;
    explicit Wanted(char c)
    {
        uint8_t byte = static_cast<uint8_t>(c);
        uint8_t fold = byte >= 'A' && byte <= 'Z' ? 0x20 : 0;
        Fold = Every16(fold);
        Byte = Every16(static_cast<uint8_t>(byte | fold));
    }
    Bytes16 At(const uint8_t* text) const
    {
        return reinterpret_cast<Bytes16>((Load16(text) | Fold) == Byte);
    }
};

// Nonzero bytes where the term's first character stands in the field
// somewhere the term could still start, with its last character where the
// term would end (in either case both). Only the first sixteen places are
// looked at unless the name is long enough to have more, which few are.
template <size_t Sixteens>
inline Bytes16 EndsStandIn(const Wanted& first, const Wanted& last, size_t termLength,
                           const uint8_t* field, size_t capacity)
{
    const size_t length = std::min<size_t>(field[0], capacity);
    const size_t places = length + 1 - std::min(length + 1, termLength);
    const uint8_t* text = field + 1;
    auto sixteen = [&](size_t k) {
        Bytes16 both = first.At(text + 16 * k) & last.At(text + 16 * k + termLength - 1);
        return both & Load16(PlacesBelow + 48 - places + 16 * k);
    };
    Bytes16 hits = sixteen(0);
    if (places > 16)
        for (size_t k = 1; k < Sixteens; ++k)
            hits |= sixteen(k);
    return hits;
}

inline bool AnyByte(const Bytes16& v)
{
    uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

struct Fields {
    const uint8_t* First;
    size_t Stride;
    size_t Count;
    size_t Capacity;
    const uint8_t* At(size_t i) const { return First + i * Stride; }
};

bool FieldMatches(const NamePattern& pattern, const Fields& fields, size_t i)
{
    const uint8_t* field = fields.At(i);
    std::string_view name(reinterpret_cast<const char*>(field + 1),
                          std::min<size_t>(field[0], fields.Capacity));
    return name.size() >= pattern.Shortest &&
           MatchesName(pattern, name, fields.Capacity + 15);
}

// Only the names that hold the term's first and last characters where it
// could stand are matched.
template <size_t Sixteens>
size_t FindText(const NamePattern& pattern, const Fields& fields)
{
    const std::string& term = pattern.Terms.front().Text;
    const Wanted first(term.front()), last(term.back());
    auto candidates = [&](size_t i) {
        return EndsStandIn<Sixteens>(first, last, term.size(), fields.At(i), fields.Capacity);
    };
    size_t i = 0;
    // Four names at a time with one test, since most have no candidate.
    for (; i + 4 <= fields.Count; i += 4) {
        if (!AnyByte(candidates(i) | candidates(i + 1) | candidates(i + 2) | candidates(i + 3)))
            continue;
        for (size_t j = i; j < i + 4; ++j)
            if (FieldMatches(pattern, fields, j))
                return j;
    }
    for (; i < fields.Count; ++i)
        if (AnyByte(candidates(i)) && FieldMatches(pattern, fields, i))
            return i;
    return fields.Count;
}

}  // namespace

size_t FindMatchingName(const NamePattern& pattern, const uint8_t* fields, size_t stride,
                        size_t count, size_t capacity)
{
    const Fields all{fields, stride, count, capacity};
    if (pattern.Kind == NamePattern::Form::Text && pattern.Shortest <= capacity) {
        // The places where the term may start, in sixteens.
        switch ((capacity - pattern.Shortest + 1 + 15) / 16) {
        case 1: return FindText<1>(pattern, all);
        case 2: return FindText<2>(pattern, all);
        case 3: return FindText<3>(pattern, all);
        default: break;
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (FieldMatches(pattern, all, i))
            return i;
    return count;
}

bool MatchesName(const NamePattern& pattern, std::string_view subject)
{
    return MatchesName(pattern, subject, subject.size());
}

bool MatchesName(const NamePattern& pattern, std::string_view subject, size_t readable)
{
    std::string_view name = subject.substr(0, ShortCapacity);
    if (name.size() < pattern.Shortest)
        return false;
    readable = std::max(readable, name.size());
    if (pattern.Kind == NamePattern::Form::Text)
        return OccursIn(pattern.Terms.front(), name, readable);
    return Member(pattern, pattern.Root, Subject{name, readable, ByteSet(name)});
}
