// Name match expressions: plain containment, or terms joined by & and |
// with parentheses, case-blind for A to Z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr char GroupOpen = '(';
constexpr char GroupClose = ')';

bool NameMatches(std::string pattern, std::string subject);
// The plain half of the above: the text, taken literally whatever characters
// it holds, occurs in the subject (case-blind for A to Z). For names that come
// from outside, such as a caller's, which must not act as an expression.
bool NameContains(std::string text, std::string subject);
std::string NormaliseExpression(std::string expression);

// A pattern made ready once for matching many names: normalised, its terms
// upper-cased, its groups worked out as a small tree. Matching a name then
// allocates nothing, and answers exactly as NameMatches (or NameContains) on
// the same texts.
struct NamePattern {
    enum class Form : uint8_t { Never, Text, Expression };
    // A node is a term (Term >= 0) or a group: its first member, then each
    // further member with the operator that joins it, as Links[First..].
    struct Node {
        int32_t Term = -1;
        uint32_t First = 0;
        uint32_t Count = 0;
    };
    struct Link {
        bool And = false;
        int32_t Node = 0;
    };
    // An upper-cased term, with its first character ready for the search
    // of the places where it may start: every byte of First is that
    // character with the bit 0x20 set when it is a letter, and Fold has that
    // bit in every byte for a letter and is 0 otherwise. Bit c & 31 of
    // Bytes is set for every character c of the term.
    struct Term {
        std::string Text;
        uint64_t Fold = 0;
        uint64_t First = 0;
        uint32_t Bytes = 0;
    };
    Form Kind = Form::Never;
    // No name shorter than this can match: a match needs a term to occur.
    size_t Shortest = SIZE_MAX;
    std::vector<Term> Terms;  // one alone for Form::Text
    std::vector<Node> Nodes;
    std::vector<Link> Links;
    int32_t Root = -1;
};

// As NameMatches reads a pattern.
NamePattern CompileNamePattern(std::string pattern);
// As NameContains reads its text: one literal term.
NamePattern CompileNameText(std::string text);
bool MatchesName(const NamePattern& pattern, std::string_view subject);
// The same, where the bytes after the subject up to readable bytes from its
// start may be read (a name in its field of a record in memory): the search
// then reads whole words, never a byte at a time.
bool MatchesName(const NamePattern& pattern, std::string_view subject, size_t readable);
// For a scan of many names in memory: fields at a fixed stride, each a length
// byte (above capacity it reads as capacity) and then the name, in a field
// of capacity characters after which 15 more bytes may be read (a record's
// later fields). Returns the index of the first name that satisfies the
// pattern, as MatchesName answers, or count when none does.
size_t FindMatchingName(const NamePattern& pattern, const uint8_t* fields, size_t stride,
                        size_t count, size_t capacity);
