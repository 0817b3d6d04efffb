// Decimal numbers as the job files write them: ',' before the decimals, '.'
// between groups of three digits. Values are kept as decimal digits, never as
// binary floating point, so that rounding halves away from zero is exact.
#pragma once

#include <string>
#include <string_view>

namespace ormi {

struct Decimal {
  bool negative = false;
  std::string digits;  // significant digits without leading zeros; empty for 0
  int exponent = 0;    // value = 0.digits * 10^exponent

  bool IsZero() const { return digits.empty(); }
};

// Reads the longest leading part of `text` that is a number in the job-file
// convention (blanks at the start, a sign, digits with '.' grouping, ','
// decimals, an exponent); 0 when there is none.
Decimal ParseConventionNumber(std::u16string_view text);

// "###,##0" and "###,##0.00": grouped with '.', `decimals` digits after ',',
// halves away from zero.
std::u16string FormatGrouped(const Decimal& value, int decimals);
// The plain text form: no grouping, ',' before the decimals only as needed,
// at most 15 significant digits.
std::u16string FormatPlain(const Decimal& value);

// The platform's number reading of a text (blanks, tabs and line feeds
// skipped, a sign, digits, one '.', an exponent), as the conditions compare.
double ReadNumber(std::u16string_view text);

}  // namespace ormi
