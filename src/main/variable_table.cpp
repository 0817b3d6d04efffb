#include "main/variable_table.h"

#include <utility>

#include "platform/text.h"

namespace ormi {

void VariableTable::Sort() {
  const int n = Count();
  auto in_order = [this](int j, int k) {
    const Variable& a = entries_[j];
    const Variable& b = entries_[k];
    return (a.Name == b.Name && b.Row >= a.Row) || a.Name < b.Name;
  };
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i <= n - 1; ++i) {
      for (int j = i - gap + 1; j >= 1; j -= gap) {
        if (in_order(j, j + gap)) break;
        std::swap(entries_[j], entries_[j + gap]);
      }
    }
  }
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
