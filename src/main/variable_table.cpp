#include "main/variable_table.h"

#include <numeric>
#include <utility>

#include "platform/text.h"

namespace ormi {

void VariableTable::Sort() {
  const int n = Count();
  // The sort runs on positions, so that an exchange moves two integers; the
  // entries take their places once at the end. Comparisons and exchanges are
  // those of the sort on the entries themselves.
  std::vector<int> order(entries_.size());
  std::iota(order.begin(), order.end(), 0);
  auto in_order = [&](int j, int k) {
    const Variable& a = entries_[order[j]];
    const Variable& b = entries_[order[k]];
    const int names = a.Name.compare(b.Name);
    return (names == 0 && b.Row >= a.Row) || names < 0;
  };
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i <= n - 1; ++i) {
      for (int j = i - gap + 1; j >= 1; j -= gap) {
        if (in_order(j, j + gap)) break;
        std::swap(order[j], order[j + gap]);
      }
    }
  }
  std::vector<Variable> sorted;
  sorted.reserve(entries_.size());
  for (int i : order) sorted.push_back(std::move(entries_[i]));
  entries_ = std::move(sorted);
}

void TableNameList::Add(const std::u16string& name) {
  if (name.empty()) return;
  const std::u16string key = ToUpper(name);
  for (const auto& existing : names_) {
    if (existing == key) return;
  }
  names_.push_back(key);
}

bool TableNameList::IsTableName(const std::u16string& name) const {
  const std::u16string key = ToUpper(name);
  for (const auto& existing : names_) {
    if (existing == key) return !Trim(existing).empty();
  }
  return false;
}

}  // namespace ormi
