#include "template/condition.h"

#include "template/lookup.h"
#include "template/number.h"

namespace ormi {
namespace {

// The condition starts after "&&IF" and one separator.
constexpr std::size_t kConditionStart = 5;

bool StartsWith(std::u16string_view text, std::size_t pos, std::u16string_view prefix) {
  return text.substr(pos, prefix.size()) == prefix;
}

// Reads the literal after an operator: up to the next blank, or to the end.
std::u16string ReadLiteral(std::u16string_view text, std::size_t& pos) {
  std::size_t end = text.find(u' ', pos);
  if (end == std::u16string_view::npos) end = text.size();
  std::u16string literal(text.substr(pos, end - pos));
  pos = end;
  return literal;
}

std::u16string ForNumber(std::u16string_view text) {
  std::u16string s(text);
  for (char16_t& c : s) {
    if (c == u',') c = u'.';
  }
  return s;
}

}  // namespace

ParsedCondition ParseCondition(std::u16string_view condition) {
  ParsedCondition parsed;
  std::size_t term = 0;  // index of the current term
  auto current = [&]() -> ConditionTerm& {
    if (parsed.terms.size() <= term) parsed.terms.resize(term + 1);
    return parsed.terms[term];
  };

  std::size_t pos = 0;
  const std::size_t n = condition.size();
  while (pos < n) {
    if (condition[pos] == u' ') {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    if (condition[pos] == u'&') {
      std::size_t close = condition.find(u'&', pos + 1);
      // Without a closing '&' there is no reference: the lone '&' is passed
      // over below like any other character that starts nothing.
      if (close != std::u16string_view::npos) {
        current().Variable = std::u16string(condition.substr(pos + 1, close - pos - 1));
        ++parsed.reference_count;
        pos = close + 1;
      }
    }
    if (StartsWith(condition, pos, u"<>") || StartsWith(condition, pos, u">=") ||
        StartsWith(condition, pos, u"<=")) {
      current().Operator = std::u16string(condition.substr(pos, 2));
      pos += 2;
      current().Literal = ReadLiteral(condition, pos);
    }
    if (pos < n && (condition[pos] == u'=' || condition[pos] == u'>' || condition[pos] == u'<')) {
      current().Operator = std::u16string(1, condition[pos]);
      pos += 1;
      current().Literal = ReadLiteral(condition, pos);
    }
    if (StartsWith(condition, pos, u" OR ")) {
      current().Connector = u"OR";
      pos += 4;
      ++term;
    }
    if (StartsWith(condition, pos, u" AND ")) {
      current().Connector = u"AND";
      pos += 5;
      ++term;
    }
    // Text that fits no rule (a lower-case connector, a word after a blank, a
    // lone '&') is passed over one character at a time.
    if (pos == start) ++pos;
  }
  // Every reference read is evaluated, also one that replaced an earlier
  // reference of the same term: the terms it leaves unfilled are empty.
  if (parsed.terms.size() < static_cast<std::size_t>(parsed.reference_count)) {
    parsed.terms.resize(static_cast<std::size_t>(parsed.reference_count));
  }
  return parsed;
}

char16_t CompareValues(std::u16string_view value, std::u16string_view literal,
                       std::u16string_view op, char16_t type) {
  int order = 0;
  if (type == u'C') {
    order = value.compare(literal);
  } else {
    const double a = ReadNumber(ForNumber(value));
    const double b = ReadNumber(ForNumber(literal));
    order = a < b ? -1 : (a > b ? 1 : 0);
  }
  bool result = false;
  if (op == u"=") {
    result = order == 0;
  } else if (op == u"<>") {
    result = order != 0;
  } else if (op == u">") {
    result = order > 0;
  } else if (op == u"<") {
    result = order < 0;
  } else if (op == u">=") {
    result = order >= 0;
  } else if (op == u"<=") {
    result = order <= 0;
  }
  return result ? u'V' : u'F';
}

char16_t EvaluateCondition(const VariableTable& table, std::u16string_view paragraph) {
  const std::u16string_view condition = paragraph.size() > kConditionStart
                                            ? paragraph.substr(kConditionStart)
                                            : std::u16string_view();
  ParsedCondition parsed = ParseCondition(condition);
  const std::size_t count = static_cast<std::size_t>(parsed.reference_count);
  if (count == 0) return u'F';

  // A term without operator asks whether the value is there: not empty for
  // texts, not 0 for numbers. A lone bare reference is the same test.
  for (std::size_t i = 0; i < count; ++i) {
    ConditionTerm& t = parsed.terms[i];
    const Lookup found = FindVariable(table, t.Variable);
    if (found.entry == 0) {
      t.Result = u'F';
      continue;
    }
    const Variable& v = table[found.entry];
    t.Result = t.Operator.empty() ? CompareValues(v.Value, u"", u"<>", v.Type)
                                  : CompareValues(v.Value, t.Literal, t.Operator, v.Type);
  }
  // Strictly from left to right: A OR B AND C is (A OR B) AND C.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const ConditionTerm& left = parsed.terms[i];
    ConditionTerm& right = parsed.terms[i + 1];
    if (left.Connector == u"OR") {
      right.Result = (left.Result == u'V' || right.Result == u'V') ? u'V' : u'F';
    } else if (left.Connector == u"AND") {
      right.Result = (left.Result == u'V' && right.Result == u'V') ? u'V' : u'F';
    }
  }
  return parsed.terms[count - 1].Result == u'V' ? u'V' : u'F';
}

}  // namespace ormi
