#include "template/lookup.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text.h"

namespace ormi {
namespace {

// Entries are given in sorted order (name, then row).
VariableTable MakeTable(std::vector<Variable> entries) {
  VariableTable table;
  for (auto& v : entries) table.Add(std::move(v));
  return table;
}

TEST(FindVariableTest, NamesAndRowCounts) {
  VariableTable table = MakeTable({
      {u"ALFA", 0, u'C', u"a"},
      {u"CLIENTE", 0, u'C', u"Rossi"},
      {u"CNTRATE", 1, u'D', u"1"},
      {u"CNTRATE", 2, u'D', u"2"},
      {u"CNTRATE", 3, u'D', u"3"},
      {u"RATECNT", 5, u'N', u"7"},
      {u"SALDO", 0, u'M', u"1500"},
      {u"\u00C0NCORA", 0, u'C', u"x"},
  });
  struct {
    std::u16string name;
    int entry;
    int row_count;
  } cases[] = {
      {u"CLIENTE", 2, 0},   {u"cliente", 2, 0},  {u"Cliente", 2, 0}, {u"CLIENTE-", 2, 0},
      {u"CLIENTE--", 0, 0},  // only one final '-' is dropped
      {u"CLIENTE ", 0, 0},   // not trimmed
      {u" CLIENTE", 0, 0},  {u"ALFA", 1, 0},     {u"SALDO", 7, 0},   {u"\u00E0ncora", 8, 0},
      {u"cntrate", 3, 3},   {u"CNTRATE-", 3, 3}, {u"RATECNT", 6, 1}, {u"ZETA", 0, 0},
      {u"", 0, 0},          {u"A", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.name));
    Lookup found = FindVariable(table, c.name);
    EXPECT_EQ(found.entry, c.entry);
    EXPECT_EQ(found.row_count, c.row_count);
  }
}

TEST(FindVariableTest, SmallTables) {
  EXPECT_EQ(FindVariable(VariableTable(), u"X").entry, 0);
  VariableTable one = MakeTable({{u"X", 0, u'C', u"1"}});
  EXPECT_EQ(FindVariable(one, u"x").entry, 1);
  EXPECT_EQ(FindVariable(one, u"Y").entry, 0);
  EXPECT_EQ(FindVariable(one, u"A").entry, 0);
}

// A multi-row name answers its first entry whichever entry the bisection met.
TEST(FindVariableTest, MultiRowWidensToTheFirstEntry) {
  for (int before = 0; before < 6; ++before) {
    for (int rows = 1; rows < 6; ++rows) {
      SCOPED_TRACE(std::to_string(before) + " before, " + std::to_string(rows) + " rows");
      std::vector<Variable> entries;
      for (int i = 0; i < before; ++i)
        entries.push_back({u"A" + std::u16string(1, u'0' + i), 0, u'C', u""});
      for (int r = 1; r <= rows; ++r) entries.push_back({u"CNTX", r, u'C', u""});
      entries.push_back({u"ZZ", 0, u'C', u""});
      VariableTable table = MakeTable(entries);
      Lookup found = FindVariable(table, u"CNTX");
      EXPECT_EQ(found.entry, before + 1);
      EXPECT_EQ(found.row_count, rows);
    }
  }
}

// Without "CNT" the entry answered for a repeated name is the first one the
// probe sequence meets: lo = 0, hi = n + 1, i = lo + (hi - lo) / 2.
TEST(FindVariableTest, RepeatedNameFollowsTheProbeSequence) {
  // n = 5: the first probe is entry 3.
  VariableTable table = MakeTable({
      {u"B", 1, u'C', u"1"},
      {u"B", 2, u'C', u"2"},
      {u"B", 3, u'C', u"3"},
      {u"B", 4, u'C', u"4"},
      {u"C", 0, u'C', u"c"},
  });
  EXPECT_EQ(FindVariable(table, u"B").entry, 3);
  EXPECT_EQ(FindVariable(table, u"B").row_count, 0);
  // n = 6: hi = 7, probes 3 (A < B: lo = 3), then 3 + 2 = 5.
  VariableTable second = MakeTable({
      {u"A", 0, u'C', u""},
      {u"A", 1, u'C', u""},
      {u"A", 2, u'C', u""},
      {u"B", 1, u'C', u""},
      {u"B", 2, u'C', u""},
      {u"B", 3, u'C', u""},
  });
  EXPECT_EQ(FindVariable(second, u"B").entry, 5);
  EXPECT_EQ(FindVariable(second, u"A").entry, 3);
}

TEST(NameTest, NegatedAndMultiRow) {
  EXPECT_TRUE(IsNegatedName(u"SALDO-"));
  EXPECT_FALSE(IsNegatedName(u"SALDO"));
  EXPECT_FALSE(IsNegatedName(u""));
  EXPECT_TRUE(IsMultiRowName(u"cntrate"));
  EXPECT_TRUE(IsMultiRowName(u"RATECNT-"));
  EXPECT_TRUE(IsMultiRowName(u"xCnTy"));
  EXPECT_FALSE(IsMultiRowName(u"CN T"));
  EXPECT_FALSE(IsMultiRowName(u""));
}

}  // namespace
}  // namespace ormi
