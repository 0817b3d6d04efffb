#include "word/word_table_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "word/word_fixture.h"

namespace ormi::word {
namespace {

// Entries 1-3: CNTA rows 1..3 (M); 4-5: CNTB rows 1..2 (C); 6: ZETA (M).
VariableTable MakeTable() {
  VariableTable table;
  table.Add({u"CNTA", 1, u'M', u"1000"});
  table.Add({u"CNTA", 2, u'M', u"2000"});
  table.Add({u"CNTA", 3, u'M', u"-3000"});
  table.Add({u"CNTB", 1, u'C', u"uno"});
  table.Add({u"CNTB", 2, u'C', u"-due"});
  table.Add({u"ZETA", 0, u'M', u"7"});
  return table;
}

TEST(TemplateCellTextTest, EachColumnShowsOnlyItsOwnEntries) {
  const VariableTable table = MakeTable();
  const TemplateColumn cnta{u"CNTA", 3, 1, 1, 1};
  const TemplateColumn cnta_negated{u"CNTA", 3, 2, 1, -1};
  const TemplateColumn cntb{u"CNTB", 2, 3, 4, 1};
  const TemplateColumn cntb_negated{u"CNTB", 2, 4, 4, -1};
  const TemplateColumn single{u"ZETA", 0, 5, 6, 1};
  const TemplateColumn none{u"", 0, 6, 0, 1};
  struct {
    const TemplateColumn* column;
    int offset;
    std::u16string expected;
  } cases[] = {
      {&cnta, 0, u"1.000"},
      {&cnta, 1, u"2.000"},
      {&cnta, 2, u"-3.000"},
      {&cnta_negated, 0, u"-1.000"},
      {&cnta_negated, 2, u"3.000"},
      {&cntb, 0, u"uno"},
      {&cntb, 1, u"-due"},
      {&cntb_negated, 1, u"-due"},  // a text column ignores the sign
      {&cntb, 2, u""},              // past its own entries, not ZETA's
      {&single, 0, u"7"},
      {&single, 1, u""},  // past the end of the table
      {&none, 0, u""},
      {&none, 1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "column " << c.column->ColumnNumber << " offset " << c.offset);
    EXPECT_EQ(TemplateCellText(table, *c.column, c.offset), c.expected);
  }
}

// A table row whose first cell names a multi-row variable is repeated once per
// entry of that variable; each cell shows its own variable's entries, and is
// empty past them. A CNT reference outside a table is replaced like any other.
TEST(WordTableRowsTest, TheTemplateRowIsRepeatedPerEntry) {
  using testing::P;
  auto cell = [](const std::string& text) { return "<w:tc>" + P(text) + "</w:tc>"; };
  const std::string table = "<w:tbl><w:tr>" + cell("Voce") + cell("Importo") + "</w:tr><w:tr>" +
                            cell("&amp;CNTVOCE&amp;") + cell("&amp;CNTIMP&amp;") +
                            "</w:tr></w:tbl>";
  testing::WordFixture f;
  f.Define({{u"CNTIMP", 1, u'D', u"10"},
            {u"CNTIMP", 2, u'D', u"20"},
            {u"CNTVOCE", 1, u'C', u"a"},
            {u"CNTVOCE", 2, u'C', u"b"},
            {u"CNTVOCE", 3, u'C', u"c"}});
  f.Open(P("prima &amp;CNTVOCE&amp;") + table + P("fine") + "<w:sectPr/>");
  f.Walk();
  EXPECT_EQ(f.Save(), (std::vector<std::string>{"prima a|", "Voce|", "Importo|", "a|", "10,00|",
                                                "b|", "20,00|", "c|", "|", "fine|"}));
  EXPECT_TRUE(f.Messages().empty());
}
}  // namespace
}  // namespace ormi::word
