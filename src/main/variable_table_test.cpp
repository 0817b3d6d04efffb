/*
 * Checks the order VariableTable::Sort produces, for small tables written out in full and for one
 * large generated table, and how TableNameList folds and compares names. Entries count from 1;
 * index 0 is a nameless placeholder that sorting must leave in place.
 */
#include "main/variable_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace ormi {
namespace {

// Writes name, row and value of each entry in table order, so that one comparison covers order and
// content. The type is left out.
std::u16string Dump(const VariableTable& table) {
  std::u16string out;
  for (int i = 1; i <= table.Count(); ++i) {
    const Variable& v = table[i];
    out += v.Name + u":" + Utf16FromUtf8(std::to_string(v.Row)) + u":" + v.Value + u" ";
  }
  return out;
}

// In the last case, the pass with gap 2 swaps X:1:a at position 1 with A at position 3, which puts
// b ahead of a. The pass with gap 1 leaves equal keys alone, so b stays first.
TEST(VariableTableTest, SortsByNameThenRow) {
  struct Case {
    std::vector<Variable> input;
    std::u16string sorted;
  } cases[] = {
      {{}, u""},
      {{{u"A", 1, u'C', u"x"}}, u"A:1:x "},
      {{{u"B", 2, u'C', u""}, {u"A", 5, u'C', u""}, {u"B", 1, u'C', u""}, {u"A", 1, u'C', u""}},
       u"A:1: A:5: B:1: B:2: "},
      // A prefix sorts first; code units compare as unsigned numbers.
      {{{u"AB", 0, u'C', u""},
        {u"\u00c8", 0, u'C', u""},
        {u"A", 0, u'C', u""},
        {u"Z", 0, u'C', u""}},
       u"A:0: AB:0: Z:0: \u00c8:0: "},
      // Equal keys: the shell sort's own order, which lookups depend on.
      {{{u"X", 1, u'C', u"a"},
        {u"X", 1, u'C', u"b"},
        {u"A", 0, u'C', u""},
        {u"X", 1, u'C', u"c"},
        {u"X", 1, u'C', u"d"}},
       u"A:0: X:1:b X:1:a X:1:c X:1:d "},
  };
  for (auto& c : cases) {
    VariableTable table;
    for (auto& v : c.input) table.Add(v);
    SCOPED_TRACE(Utf8FromUtf16(c.sorted));
    table.Sort();
    EXPECT_EQ(Dump(table), c.sorted);
    EXPECT_TRUE(table[0].Name.empty());
  }
}

TEST(VariableTableTest, LargeTableSortsCompletely) {
  VariableTable table;
  for (int i = 0; i < 20000; ++i) {
    // Name and row together repeat after 17000 entries, so the last 3000 have equal keys, which is
    // why the check below accepts equal rows.
    table.Add({u"N" + Utf16FromUtf8(std::to_string((i * 7919) % 1000)), i % 17, u'C', u""});
  }
  table.Sort();
  for (int i = 1; i < table.Count(); ++i) {
    const Variable& a = table[i];
    const Variable& b = table[i + 1];
    ASSERT_TRUE(a.Name < b.Name || (a.Name == b.Name && a.Row <= b.Row)) << i;
  }
}

// Add stores names in upper case and drops duplicates and empty names, so three calls leave one
// entry. A mere prefix does not match.
TEST(TableNameListTest, CaseInsensitiveNames) {
  TableNameList names;
  EXPECT_FALSE(names.IsTableName(u"CNTRIGHE"));
  names.Add(u"CNTRIGHE");
  names.Add(u"cntrighe");
  names.Add(u"");
  EXPECT_EQ(names.Count(), 1);
  EXPECT_TRUE(names.IsTableName(u"CntRighe"));
  EXPECT_FALSE(names.IsTableName(u"CNT"));
}

}  // namespace
}  // namespace ormi
