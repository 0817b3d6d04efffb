// The variables of a job: built once by the job file reader, sorted by name and
// row number, then read-only for the rest of the run. Entries are numbered from
// 1 to Count(); entry 0 always exists and is empty, so a lookup that finds
// nothing (0) reads empty fields.
#pragma once

#include <string>
#include <vector>

namespace ormi {

struct Variable {
  std::u16string Name;  // upper case, trimmed, never empty for entries 1..n
  int Row = 0;          // row number, clamped to -32768..32767
  char16_t Type = 0;    // type letter, upper case; a blank when left empty
  std::u16string Value;
};

class VariableTable {
 public:
  VariableTable() : entries_(1) {}

  int Count() const { return static_cast<int>(entries_.size()) - 1; }
  // Entry i, 0 <= i <= Count().
  const Variable& operator[](int i) const { return entries_[i]; }

  void Add(Variable v) { entries_.push_back(std::move(v)); }
  // Room for `count` entries in all, so that adding them moves none.
  void Reserve(int count) { entries_.reserve(static_cast<std::size_t>(count) + 1); }
  // Shell sort with halving gaps by name (code units) and then row number.
  // Its order of equal keys is part of the behaviour: lookups of a name given
  // more than once meet the entries in the order this sort leaves them.
  void Sort();

 private:
  std::vector<Variable> entries_;
};

// The names declared by "ZZZZ" lines of the job file.
class TableNameList {
 public:
  // Adds a name; an empty name or one already declared (in any letter case)
  // is skipped.
  void Add(const std::u16string& name);
  // True when `name` (in any letter case) was declared and is not blank.
  bool IsTableName(const std::u16string& name) const;
  int Count() const { return static_cast<int>(names_.size()); }

 private:
  std::vector<std::u16string> names_;  // upper case
};

}  // namespace ormi
