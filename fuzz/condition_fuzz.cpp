// The condition parser and evaluator on arbitrary text, against a small table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "job/variable_table.h"
#include "template/condition.h"

// Turns the input into UTF-16 text, puts it behind a fixed prefix and evaluates it against a table
// built once per process; any result but V or F traps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ormi::VariableTable table = [] {
    ormi::VariableTable t;
    t.Add({u"A", 0, u'N', u"1"});
    t.Add({u"B", 0, u'C', u"x"});
    t.Add({u"CNTR", 1, u'D', u"1,5"});
    t.Add({u"CNTR", 2, u'D', u"2,5"});
    t.Add({u"Z", 0, u'M', u""});
    return t;
  }();
  // Two bytes make one unit, low byte first, and an odd last byte is dropped: 5 bytes give 2
  // units.
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  const char16_t value = ormi::EvaluateCondition(table, u"&&IF " + text);
  if (value != u'V' && value != u'F') __builtin_trap();
  return 0;
}
