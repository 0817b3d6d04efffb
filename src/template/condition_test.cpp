#include "template/condition.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text.h"

namespace ormi {
namespace {

std::string Narrow(std::u16string_view s) { return Utf8FromUtf16(s); }

// Entries are given in sorted order.
VariableTable MakeTable(std::vector<Variable> entries) {
  VariableTable table;
  for (auto& v : entries) table.Add(std::move(v));
  return table;
}

// One line per term: variable, operator, literal, connector.
std::string Dump(const ParsedCondition& parsed) {
  std::string out = std::to_string(parsed.reference_count) + ":";
  for (const auto& t : parsed.terms) {
    out += " [" + Narrow(t.Variable) + "|" + Narrow(t.Operator) + "|" + Narrow(t.Literal) + "|" +
           Narrow(t.Connector) + "]";
  }
  return out;
}

TEST(ParseConditionTest, Terms) {
  struct {
    std::u16string condition;
    std::string dump;
  } cases[] = {
      {u"&TIPO&=P", "1: [TIPO|=|P|]"},
      {u"&NOTE&", "1: [NOTE|||]"},
      {u"  &NOTE&  ", "1: [NOTE|||]"},
      {u"&A&<>X", "1: [A|<>|X|]"},
      {u"&A&>=10", "1: [A|>=|10|]"},
      {u"&A&<=10", "1: [A|<=|10|]"},
      {u"&A&>1", "1: [A|>|1|]"},
      {u"&A&<1", "1: [A|<|1|]"},
      {u"&A&=", "1: [A|=||]"},
      {u"&A&=&B&", "1: [A|=|&B&|]"},  // no variable on the right-hand side
      {u"&TIPO&=P OR &IMPORTO&>=1000", "2: [TIPO|=|P|OR] [IMPORTO|>=|1000|]"},
      {u"&A&=1 OR &B&=1 AND &C&=1", "3: [A|=|1|OR] [B|=|1|AND] [C|=|1|]"},
      {u"&CITTA&=ROMA AND &A&=1", "2: [CITTA|=|ROMA|AND] [A|=|1|]"},
      {u"&A& OR &B&", "2: [A|||OR] [B|||]"},
      {u"&A& AND &B&", "2: [A|||AND] [B|||]"},
      // Lower-case connectors are no connectors; the second reference
      // replaces the first in the same term and both are counted.
      {u"&A&=1 or &B&=2", "2: [B|=|2|] [|||]"},
      {u"&A&=1  OR &B&=2", "2: [B|=|2|] [|||]"},  // two blanks before OR
      {u"&A& = 1", "1: [A|=||]"},                 // blanks around an operator: "1" is passed over
      {u"=5", "0: [|=|5|]"},
      {u"", "0:"},
      {u"&APERTO", "0:"},  // no closing '&'
      {u"&A&=1 OR &APERTO", "1: [A|=|1|OR]"},
      {u"&&", "1: [|||]"},
      {u"xyz &A&", "1: [A|||]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.condition));
    EXPECT_EQ(Dump(ParseCondition(c.condition)), c.dump);
  }
}

// All terms are kept however many there are, and a long condition is read to
// its end.
TEST(ParseConditionTest, ManyTermsAndLongConditions) {
  std::u16string condition;
  for (int i = 0; i < 40; ++i) {
    if (i > 0) condition += u" AND ";
    condition += u"&A" + Utf16FromUtf8(std::to_string(i)) + u"&=1";
  }
  ASSERT_GT(condition.size(), 255u);
  ParsedCondition parsed = ParseCondition(condition);
  EXPECT_EQ(parsed.reference_count, 40);
  ASSERT_EQ(parsed.terms.size(), 40u);
  EXPECT_EQ(parsed.terms[39].Variable, u"A39");
  EXPECT_EQ(parsed.terms[38].Connector, u"AND");

  // Text that fits no rule, at length, is passed over: of what follows it the
  // first two '&' make an empty reference, the third and the last one a
  // reference whose name holds the operators and connectors, which so start
  // nothing. The second reference takes the place of the first in term 1.
  std::u16string junk(5000, u'x');
  junk += u"&&&<<>>==  OR  AND &";
  const ParsedCondition passed_over = ParseCondition(junk);
  EXPECT_EQ(passed_over.reference_count, 2);
  ASSERT_EQ(passed_over.terms.size(), 2u);
  EXPECT_EQ(passed_over.terms[0].Variable, u"<<>>==  OR  AND ");
  EXPECT_EQ(passed_over.terms[0].Operator, u"");
  EXPECT_EQ(passed_over.terms[0].Connector, u"");
  EXPECT_EQ(passed_over.terms[1].Variable, u"");
}

TEST(CompareValuesTest, TextsAndNumbers) {
  struct {
    std::u16string value;
    std::u16string literal;
    std::u16string op;
    char16_t type;
    char16_t expected;
  } cases[] = {
      {u"5,0", u"5", u"=", u'N', u'V'},
      {u"5,0", u"5", u"=", u'C', u'F'},
      {u"9,99", u"10", u">=", u'D', u'F'},
      {u"10", u"10", u">=", u'D', u'V'},
      {u"x", u"X", u"<>", u'C', u'V'},
      {u"Abc", u"B", u"<", u'C', u'V'},
      {u"abc", u"B", u"<", u'C', u'F'},
      {u"Ab", u"Abc", u"<", u'C', u'V'},  // a prefix is the smaller
      {u"Abc", u"Abc", u"<=", u'C', u'V'},
      {u"Abc", u"Abc", u">", u'C', u'F'},
      {u"\u00E8", u"z", u">", u'C', u'V'},   // by code unit
      {u"1.500", u"1,5", u"=", u'M', u'V'},  // '.' reads as the decimal point
      {u"1.234,5", u"1.234", u"=", u'N', u'V'},
      {u"", u"0", u"=", u'N', u'V'},
      {u"abc", u"0", u"=", u'M', u'V'},
      {u" 1 2", u"12", u"=", u'N', u'V'},
      {u"-3", u"2", u"<", u' ', u'V'},  // any other type compares as numbers
      {u"3", u"2", u">", u'X', u'V'},
      {u"0,00", u"", u"<>", u'M', u'F'},
      {u"12", u"", u"<>", u'M', u'V'},
      {u"", u"", u"<>", u'C', u'F'},
      {u"x", u"", u"<>", u'C', u'V'},
      {u"1", u"1", u"==", u'N', u'F'},  // no such operator
      {u"1", u"1", u"", u'N', u'F'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.value) + " " + Narrow(c.op) + " " + Narrow(c.literal) + " type " +
                 std::string(1, static_cast<char>(c.type)));
    EXPECT_EQ(CompareValues(c.value, c.literal, c.op, c.type), c.expected);
  }
}

TEST(EvaluateConditionTest, Paragraphs) {
  struct {
    std::vector<Variable> table;
    std::u16string paragraph;
    char16_t expected;
  } cases[] = {
      {{{u"NOTE", 0, u'C', u""}}, u"&&IF &NOTE&", u'F'},
      {{{u"NOTE", 0, u'C', u"x"}}, u"&&IF &NOTE&", u'V'},
      {{{u"NOTE", 0, u'C', u"x"}}, u"&&IF &note&", u'V'},
      {{{u"NOTE", 0, u'M', u"0"}}, u"&&IF &NOTE&", u'F'},
      {{{u"NOTE", 0, u'M', u"0,00"}}, u"&&IF &NOTE&", u'F'},
      {{{u"NOTE", 0, u'M', u"12"}}, u"&&IF &NOTE&", u'V'},
      {{{u"ALTRO", 0, u'C', u"x"}}, u"&&IF &NOTE&", u'F'},
      {{{u"IMPORTO", 0, u'N', u"5,0"}}, u"&&IF &IMPORTO&=5", u'V'},
      {{{u"IMPORTO", 0, u'C', u"5,0"}}, u"&&IF &IMPORTO&=5", u'F'},
      {{{u"IMPORTO", 0, u'D', u"9,99"}}, u"&&IF &IMPORTO&>=10", u'F'},
      {{{u"IMPORTO", 0, u'D', u"10"}}, u"&&IF &IMPORTO&>=10", u'V'},
      {{{u"SIGLA", 0, u'C', u"x"}}, u"&&IF &SIGLA&<>X", u'V'},
      {{{u"NOME", 0, u'C', u"Abc"}}, u"&&IF &NOME&<B", u'V'},
      {{{u"ANNO", 0, u'N', u"2000"}}, u"&&IF &ANNO&>=2000", u'V'},
      {{{u"ANNO", 0, u'N', u"2000"}}, u"&&IF &ANNO&=2000", u'V'},
      {{{u"A", 0, u'N', u"1"}, {u"CITTA", 0, u'C', u"ROMA"}}, u"&&IF &CITTA&=ROMA AND &A&=1", u'V'},
      {{{u"A", 0, u'N', u"1"}, {u"B", 0, u'N', u"0"}, {u"C", 0, u'N', u"0"}},
       u"&&IF &A&=1 OR &B&=1 AND &C&=1",
       u'F'},
      {{{u"A", 0, u'N', u"1"}, {u"B", 0, u'N', u"0"}, {u"C", 0, u'N', u"1"}},
       u"&&IF &A&=1 OR &B&=1 AND &C&=1",
       u'V'},
      {{{u"A", 0, u'N', u"0"}, {u"B", 0, u'N', u"1"}, {u"C", 0, u'N', u"0"}},
       u"&&IF &A&=1 AND &B&=1 OR &C&=1",
       u'F'},
      {{{u"A", 0, u'N', u"0"}, {u"B", 0, u'N', u"0"}, {u"C", 0, u'N', u"1"}},
       u"&&IF &A&=1 AND &B&=1 OR &C&=1",
       u'V'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF &A&=1 OR &Z&=1", u'V'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF &Z&=1 OR &A&=1", u'V'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF &A&=1 AND &Z&=1", u'F'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF &A&=1 or &A&=2", u'F'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF =5", u'F'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF", u'F'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF ", u'F'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF &A", u'F'},
      {{{u"M", 0, u'M', u"1.500"}}, u"&&IF &M&=1,5", u'V'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IF &A&", u'V'},
      {{{u"A", 0, u'N', u"1"}}, u"&&IFX&A&", u'V'},  // any separator character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.paragraph));
    EXPECT_EQ(EvaluateCondition(MakeTable(c.table), c.paragraph), c.expected);
  }
}

TEST(EvaluateConditionTest, ElevenTermsCombineLeftToRight) {
  VariableTable table = MakeTable({{u"F", 0, u'N', u"0"}, {u"V", 0, u'N', u"1"}});
  std::u16string all_true = u"&&IF &V&";
  for (int i = 0; i < 10; ++i) all_true += u" AND &V&";
  EXPECT_EQ(EvaluateCondition(table, all_true), u'V');
  EXPECT_EQ(EvaluateCondition(table, all_true + u" AND &F&"), u'F');
  EXPECT_EQ(EvaluateCondition(table, all_true + u" AND &F& OR &V&"), u'V');
}

}  // namespace
}  // namespace ormi
