// The reference scan with substitution and rendering, as a back-end runs it on
// one paragraph: values may hold references of their own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "job/variable_table.h"
#include "template/lookup.h"
#include "template/reference.h"
#include "template/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first bytes choose a value and type for X; the rest is the paragraph.
  const std::size_t split = data[0] % (size - 1) + 1;
  std::u16string value;
  for (std::size_t i = 1; i < split; ++i) value.push_back(static_cast<char16_t>(data[i]));
  static const char16_t kTypes[] = u"MDNCX ";
  ormi::VariableTable table;
  table.Add({u"CNTX", 1, u'N', u"-1.234,5"});
  table.Add({u"X", 0, kTypes[data[0] % 6], value});
  table.Add({u"Y", 0, u'D', value});
  std::u16string text;
  for (std::size_t i = split; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));

  const std::size_t limit = text.size() + ormi::kMaxParagraphGrowth;
  std::size_t from = 0;
  for (int n = 0; n < ormi::kMaxReferencesPerParagraph; ++n) {
    std::optional<ormi::ReferenceSpan> ref = ormi::NextReference(text, from);
    if (!ref) break;
    if (ref->close <= ref->open || ref->close >= text.size()) __builtin_trap();
    const std::u16string name = text.substr(ref->NameStart(), ref->NameLength());
    const ormi::Lookup found = ormi::FindVariable(table, name);
    const std::u16string replacement =
        found.entry ? ormi::RenderValue(table[found.entry], name) : name;
    text.replace(ref->open, ref->close - ref->open + 1, replacement);
    if (text.size() > limit) break;
  }
  return 0;
}
