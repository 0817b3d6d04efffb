/*
 * Turns a variable's stored text into document text: for M, D and N the text is parsed to a
 * Decimal, its sign flipped if asked, and formatted by type.
 */
#include "template/render.h"

#include "template/lookup.h"
#include "template/number.h"

namespace ormi {

std::u16string RenderValue(const Variable& entry, bool negate) {
  switch (entry.Type) {
    case u'M':
    case u'D':
    case u'N': {
      Decimal number = ParseConventionNumber(entry.Value);
      // Zero is left unsigned, so "0" written as X- gives "0", not "-0".
      if (negate && !number.IsZero()) number.negative = !number.negative;
      if (entry.Type == u'M') return FormatGrouped(number, 0);
      if (entry.Type == u'D') return FormatGrouped(number, 2);
      return FormatPlain(number);
    }
    case u'C':
      return entry.Value;
    default:
      return std::u16string();
  }
}

std::u16string RenderValue(const Variable& entry, std::u16string_view written_name) {
  return RenderValue(entry, IsNegatedName(written_name));
}

}  // namespace ormi
