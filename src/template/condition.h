// Condition expressions of "&&IF" paragraphs: terms "&NAME&", "&NAME&=literal"
// with the operators <> >= <= = > <, joined by " OR " and " AND " and combined
// strictly from left to right. Truth values are 'V' and 'F'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "job/variable_table.h"

namespace ormi {

struct ConditionTerm {
  std::u16string Variable;
  std::u16string Operator;
  std::u16string Literal;
  std::u16string Connector;  // "OR", "AND" or empty
  char16_t Result = 0;
};

struct ParsedCondition {
  std::vector<ConditionTerm> terms;  // term 1 is terms[0]
  int reference_count = 0;           // the number of terms evaluated
};

// Parses a condition text (the paragraph from its sixth character on).
ParsedCondition ParseCondition(std::u16string_view condition);

// Evaluates the condition of an "&&IF" paragraph. `paragraph` is the whole
// paragraph text without a final paragraph mark.
char16_t EvaluateCondition(const VariableTable& table, std::u16string_view paragraph);

// Compares a stored value with a literal: as texts for type 'C', as numbers
// otherwise.
char16_t CompareValues(std::u16string_view value, std::u16string_view literal,
                       std::u16string_view op, char16_t type);

}  // namespace ormi
