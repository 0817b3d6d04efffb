#include "job/variable_table.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "platform/text.h"

namespace ormi {

namespace {

// Every entry's name and row as a row of words that compare as numbers in the
// order of (name in code units, row): the name four code units a word, the
// first in the high bits, padded with zeros, then one word of the name's
// length and the row. A name that is a prefix of another is padded to it with
// zeros and then told apart by its smaller length, as in a comparison of the
// strings. The sort then compares a few integers in one array.
class SortKeys {
 public:
  explicit SortKeys(const std::vector<Variable>& entries) {
    std::size_t longest = 0;
    for (const Variable& v : entries) longest = std::max(longest, v.Name.size());
    width_ = (longest + 3) / 4 + 1;
    words_.assign(entries.size() * width_, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::u16string& name = entries[i].Name;
      std::uint64_t* key = &words_[i * width_];
      for (std::size_t k = 0; k < name.size(); ++k) {
        key[k / 4] |= std::uint64_t{name[k]} << (48 - 16 * (k % 4));
      }
      // The row with its sign bit flipped orders as an unsigned number.
      const std::uint32_t row = static_cast<std::uint32_t>(entries[i].Row) ^ 0x80000000u;
      key[width_ - 1] = (std::uint64_t{name.size()} << 32) | row;
    }
  }

  // True when entry a's key is less than entry b's.
  bool Less(int a, int b) const {
    const std::uint64_t* x = &words_[static_cast<std::size_t>(a) * width_];
    const std::uint64_t* y = &words_[static_cast<std::size_t>(b) * width_];
    for (std::size_t k = 0; k + 1 < width_; ++k) {
      if (x[k] != y[k]) return x[k] < y[k];
    }
    return x[width_ - 1] < y[width_ - 1];
  }

 private:
  std::size_t width_ = 1;
  std::vector<std::uint64_t> words_;
};

// The shell sort with halving gaps on positions 1..n of `items`, where
// in_order(a, b) tells whether item a may stay before item b.
template <typename Item, typename InOrder>
void ShellSort(std::vector<Item>& items, InOrder in_order) {
  const int n = static_cast<int>(items.size()) - 1;
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i <= n - 1; ++i) {
      for (int j = i - gap + 1; j >= 1; j -= gap) {
        if (in_order(items[j], items[j + gap])) break;
        std::swap(items[j], items[j + gap]);
      }
    }
  }
}

}  // namespace

void VariableTable::Sort() {
  // The sort runs on positions, so that an exchange moves two integers; the
  // entries take their places once at the end.
  //
  // The shell sort's last pass is an insertion sort, so it leaves the keys
  // ascending: when no two entries share a name and a row, its order is the
  // only sorted one and any sort finds it. A merge sort does, in far fewer
  // steps on the runs of ordered names a job file holds. Only when keys repeat
  // does the order of the equal ones matter: then the shell sort itself runs,
  // on each key's rank among the distinct keys, with the comparisons and
  // exchanges it makes on the entries.
  const SortKeys keys(entries_);
  std::vector<int> order(entries_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin() + 1, order.end(), [&](int a, int b) { return keys.Less(a, b); });
  std::vector<int> rank(entries_.size(), 0);
  bool repeated = false;
  for (std::size_t k = 2; k < order.size(); ++k) {
    const bool greater = keys.Less(order[k - 1], order[k]);
    rank[order[k]] = rank[order[k - 1]] + (greater ? 1 : 0);
    repeated = repeated || !greater;
  }
  if (repeated) {
    // Each entry's rank in the high half and its position in the low one:
    // the sort compares and moves one number an entry.
    std::vector<std::uint64_t> ranked(entries_.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) {
      ranked[i] = (std::uint64_t{static_cast<std::uint32_t>(rank[i])} << 32) | i;
    }
    ShellSort(ranked, [](std::uint64_t a, std::uint64_t b) { return (a >> 32) <= (b >> 32); });
    for (std::size_t i = 0; i < ranked.size(); ++i) order[i] = static_cast<int>(ranked[i]);
  }

  // Position k takes the entry at order[k]: each cycle of the permutation
  // moves round through one spare entry, in place.
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == static_cast<int>(start)) continue;
    Variable spare = std::move(entries_[start]);
    std::size_t k = start;
    while (order[k] != static_cast<int>(start)) {
      const std::size_t from = static_cast<std::size_t>(order[k]);
      entries_[k] = std::move(entries_[from]);
      order[k] = static_cast<int>(k);
      k = from;
    }
    entries_[k] = std::move(spare);
    order[k] = static_cast<int>(k);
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
