// Name match expressions: plain containment, or terms joined by & and |
// with parentheses, case-blind for A to Z.
#pragma once

#include <string>

constexpr char GroupOpen = '(';
constexpr char GroupClose = ')';

bool NameMatches(std::string pattern, std::string subject);
// The plain half of the above: the text, taken literally whatever characters
// it holds, occurs in the subject (case-blind for A to Z). For names that come
// from outside, such as a caller's, which must not act as an expression.
bool NameContains(std::string text, std::string subject);
std::string NormaliseExpression(std::string expression);
std::string SubstituteTerms(const std::string& expression, const std::string& subject);
char EvaluateExpression(std::string truth);
char EvaluateGroup(const std::string& group);
