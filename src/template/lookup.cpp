#include "template/lookup.h"

#include <string>

#include "platform/text.h"

namespace ormi {
namespace {

std::u16string SearchedName(std::u16string_view name) {
  std::u16string upper = ToUpper(name);
  if (!upper.empty() && upper.back() == u'-') upper.pop_back();
  return upper;
}

}  // namespace

Lookup FindVariable(const VariableTable& table, std::u16string_view name) {
  const std::u16string searched = SearchedName(name);
  const int n = table.Count();
  Lookup result;
  // The probe sequence is part of the behaviour: with a name given more than
  // once (and no "CNT" in it) the entry answered is the first one met here.
  int lo = 0;
  int hi = n + 1;
  for (int step = (hi - lo) / 2; step > 0; step = (hi - lo) / 2) {
    const int i = lo + step;
    const int order = table[i].Name.compare(searched);
    if (order == 0) {
      result.entry = i;
      break;
    }
    if (order < 0) {
      lo = i;
    } else {
      hi = i;
    }
  }
  if (result.entry != 0 && searched.find(u"CNT") != std::u16string::npos) {
    while (result.entry > 1 && table[result.entry - 1].Name == searched) --result.entry;
    int last = result.entry;
    while (last < n && table[last + 1].Name == searched) ++last;
    result.row_count = last - result.entry + 1;
  }
  return result;
}

bool IsNegatedName(std::u16string_view name) { return !name.empty() && name.back() == u'-'; }

bool IsMultiRowName(std::u16string_view name) {
  return SearchedName(name).find(u"CNT") != std::u16string::npos;
}

}  // namespace ormi
