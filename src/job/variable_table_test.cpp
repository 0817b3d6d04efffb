#include "job/variable_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace ormi {
namespace {

std::u16string Dump(const VariableTable& table) {
  std::u16string out;
  for (int i = 1; i <= table.Count(); ++i) {
    const Variable& v = table[i];
    out += v.Name + u":" + Utf16FromUtf8(std::to_string(v.Row)) + u":" + v.Value + u" ";
  }
  return out;
}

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
      // Names longer than a few code units, told apart past their common start;
      // a NUL code unit still sorts after the end of a name.
      {{{u"ABCDE", 0, u'C', u""},
        {std::u16string(u"ABCD\0", 5), 0, u'C', u""},
        {u"ABCD", 0, u'C', u""},
        {u"ABCD\uffff", 0, u'C', u""},
        {u"ABCC\uffffZ", 0, u'C', u""}},
       u"ABCC\uffffZ:0: ABCD:0: " + std::u16string(u"ABCD\0", 5) + u":0: ABCDE:0: ABCD\uffff:0: "},
      {{{u"R", 3, u'C', u""},
        {u"R", -5, u'C', u""},
        {u"R", 32767, u'C', u""},
        {u"R", -32768, u'C', u""}},
       u"R:-32768: R:-5: R:3: R:32767: "},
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
    table.Add({u"N" + Utf16FromUtf8(std::to_string((i * 7919) % 1000)), i % 17, u'C', u""});
  }
  table.Sort();
  for (int i = 1; i < table.Count(); ++i) {
    const Variable& a = table[i];
    const Variable& b = table[i + 1];
    ASSERT_TRUE(a.Name < b.Name || (a.Name == b.Name && a.Row <= b.Row)) << i;
  }
}

// The order of equal keys is the one the shell sort with halving gaps gives,
// on tables where many entries share a name and a row.
TEST(VariableTableTest, EqualKeysKeepTheShellSortOrder) {
  for (int size : {2, 3, 17, 250, 3000}) {
    std::vector<Variable> entries(1);
    unsigned seed = 7u + static_cast<unsigned>(size);
    for (int i = 0; i < size; ++i) {
      seed = seed * 1103515245u + 12345u;
      entries.push_back({u"N" + Utf16FromUtf8(std::to_string(seed % 7)),
                         static_cast<int>(seed >> 28), u'C', Utf16FromUtf8(std::to_string(i))});
    }
    VariableTable table;
    for (int i = 1; i <= size; ++i) table.Add(entries[i]);
    table.Sort();
    for (int gap = size / 2; gap > 0; gap /= 2) {
      for (int i = gap; i <= size - 1; ++i) {
        for (int j = i - gap + 1; j >= 1; j -= gap) {
          const Variable& a = entries[j];
          const Variable& b = entries[j + gap];
          if (a.Name < b.Name || (a.Name == b.Name && a.Row <= b.Row)) break;
          std::swap(entries[j], entries[j + gap]);
        }
      }
    }
    for (int i = 1; i <= size; ++i) ASSERT_EQ(table[i].Value, entries[i].Value) << size << " " << i;
  }
}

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
