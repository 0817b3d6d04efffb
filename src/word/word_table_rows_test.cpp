#include "word/word_table_rows.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace ormi::word
