#include "writer/writer_replace_plan.h"

#include <gtest/gtest.h>

namespace ormi {
namespace {

TEST(PlanReplacementsTest, ChoosesTheVariablesLeftInTheDocument) {
  VariableTable table;
  for (Variable v : std::initializer_list<Variable>{
           {u"CITTA", 0, u'C', u"Roma"},
           {u"CITTA", 0, u'C', u"Milano"},  // a name given twice: the first one counts
           {u"CNTRATE", 1, u'D', u"1"},
           {u"RATECNT", 1, u'D', u"2"},
       }) {
    table.Add(v);
  }
  struct {
    const char* what;
    std::vector<std::u16string> candidates;
    // The first value is never read, as candidate 0 has none before it. In the last case the
    // second candidate is skipped, so the third is replaced without asking.
    std::vector<bool> follows;  // candidate k starts where k - 1 ends
    std::vector<int> expected;
  } cases[] = {
      {"plain and lower case", {u"&CITTA", u"&citta"}, {false, false}, {1, 1}},
      {"an & before a blank, then a reference", {u"& Figli, ", u"&CITTA"}, {false, true}, {0, 1}},
      {"CNT first is left, CNT inside is not", {u"&CNTRATE", u"&RATECNT"}, {false, false}, {0, 4}},
      {"undefined names stay", {u"&NOMEX", u"&"}, {false, false}, {0, 0}},
      {"the closing & of a replaced one opens nothing",
       {u"&CITTA", u"&CITTA"},
       {false, true},
       {1, 0}},
      {"after a skipped one the next is free",
       {u"&CITTA", u"&CITTA", u"&CITTA"},
       {false, true, true},
       {1, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> asked;
    std::vector<int> entries = PlanReplacements(table, c.candidates, [&](std::size_t k) {
      asked.push_back(k);
      return c.follows[k];
    });
    EXPECT_EQ(entries, c.expected);
    // The question matters only after a replaced candidate, so each recorded k must have a nonzero
    // entry before it.
    for (std::size_t k : asked) EXPECT_NE(entries[k - 1], 0) << "asked without need";
  }
}

}  // namespace
}  // namespace ormi
