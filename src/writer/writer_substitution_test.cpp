/*
 * Checks the substitution of references in a paragraph's text, the marks it leaves for table rows,
 * its limits on self-feeding values, the plan of edits and the filtering of control characters.
 * The substitution tests share a small variable table and the job's counters. The plan test runs a
 * substitution first and feeds its logged edits to the planner, so it covers the two together.
 */
#include "writer/writer_substitution.h"

#include <gtest/gtest.h>

#include "job/job_fixture.h"
#include "template/reference.h"

namespace ormi {
namespace {

class SubstituteInTextTest : public ::testing::Test, protected testing::JobFixture {
 protected:
  // CITTA is entry 1, so the four CNTIMP entries are 2 to 5; the cell test relies on this
  // numbering.
  SubstituteInTextTest() {
    Define({
        {u"CITTA", 0, u'C', u"Roma"},
        {u"CNTIMP", 1, u'D', u"10"},
        {u"CNTIMP", 2, u'D', u"20"},
        {u"CNTIMP", 3, u'D', u"30"},
        {u"CNTIMP", 4, u'D', u"40"},
        {u"SALDO", 0, u'M', u"1500"},
    });
  }
};

TEST_F(SubstituteInTextTest, ParagraphText) {
  struct {
    std::u16string text;
    std::u16string expected;
    int resolved;
    int unresolved;
  } cases[] = {
      {u"A &citta& e &NOMEX&.", u"A Roma e NOMEX.", 1, 1},
      {u"Rossi & Figli, &CITTA&", u"Rossi & Figli, Roma", 1, 0},
      {u"&SALDO-& / &saldo&", u"-1.500 / 1.500", 2, 0},
      {u"&CNTIMP& resta il primo", u"10,00 resta il primo", 1, 0},
      {u"senza riferimenti &", u"senza riferimenti &", 0, 0},
      {u"&&", u"", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // The counters add up over calls, so each case starts them again from zero.
    job.run.ResolvedCount = job.run.UnresolvedCount = 0;
    std::u16string text = c.text;
    // Column 0 without marks skips the CNT branch, so even "&CNTIMP&", with its four entries,
    // returns 0.
    EXPECT_EQ(SubstituteInText(job, text, 0, nullptr), 0);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(job.run.ResolvedCount, c.resolved);
    EXPECT_EQ(job.run.UnresolvedCount, c.unresolved);
  }
}

TEST_F(SubstituteInTextTest, CellMarksMultiRowColumns) {
  CntMarks marks(3);
  std::u16string text = u"&CNTIMP-&";
  EXPECT_EQ(SubstituteInText(job, text, 3, &marks), 4);
  EXPECT_TRUE(marks.row_found);
  // This is the first CNTIMP entry; the table handler adds the row offset to it and applies the
  // sign below to each row it fills.
  EXPECT_EQ(marks.column_index[3], 2);
  EXPECT_EQ(marks.column_sign[3], -1);
  EXPECT_EQ(text, u"-10,00");

  // An undefined CNT name still marks the row, with no entries to fill it.
  CntMarks undefined(2);
  text = u"&cntnone&";
  // When no other cell of the row gives a higher count, this 0 makes the table handler remove the
  // row.
  EXPECT_EQ(SubstituteInText(job, text, 1, &undefined), 0);
  EXPECT_TRUE(undefined.row_found);
  EXPECT_EQ(undefined.column_index[1], 0);
  EXPECT_EQ(undefined.column_sign[1], 1);
}

TEST_F(SubstituteInTextTest, RunawayValuesEndWithinTheBounds) {
  Variable doubling{u"ECO", 0, u'C', u"&ECO&&ECO&"};
  Variable pingpong{u"PING", 0, u'C', u"&PONG&"};
  Variable pong{u"PONG", 0, u'C', u"&PING&"};
  job.variables.Add(doubling);
  job.variables.Add(pingpong);
  job.variables.Add(pong);
  job.variables.Sort();
  std::u16string text = u"a &ECO& b";
  SubstituteInText(job, text, 0, nullptr);
  // The text starts with 9 characters, and the last 10 allow for one more value, "&ECO&&ECO&", put
  // in when the length was still within the limit.
  EXPECT_LE(text.size(), 9 + kMaxParagraphGrowth + 10);
  text = u"&PING&";
  SubstituteInText(job, text, 0, nullptr);
  // The counter is not reset between the two calls, so it holds the sum of both budgets, each
  // spent in full.
  EXPECT_EQ(job.run.ResolvedCount, ReferenceBudget(u"a &ECO& b") + ReferenceBudget(u"&PING&"));
  // Many references of its own are all replaced.
  std::u16string many;
  // The budget has to grow with the text: here it must reach at least 3000.
  for (int i = 0; i < 3000; ++i) many += u"&CITTA&";
  SubstituteInText(job, many, 0, nullptr);
  EXPECT_EQ(many.find(u'&'), std::u16string::npos);
}

TEST_F(SubstituteInTextTest, ReplacementsBecomeEditsOfTheTextAsRead) {
  Define({{u"AMP", 0, u'C', u"&CITTA&"}, {u"META", 0, u'C', u"x&CI"}, {u"VUOTO", 0, u'C', u""}});
  job.variables.Sort();
  struct {
    std::u16string text;
    std::vector<ParagraphEdit> plan;
  } cases[] = {
      {u"A &citta& e &NOMEX&.", {{2, 7, u"Roma"}, {12, 7, u"NOMEX"}}},
      {u"&CITTA&&CITTA&", {{0, 7, u"Roma"}, {7, 7, u"Roma"}}},
      // A value read again as template text: its reference is the first one's.
      {u"da &AMP& a", {{3, 5, u"Roma"}}},
      // A reference made of a value's end and the text after it.
      {u"&META&TTA& fine", {{0, 10, u"xRoma"}}},
      {u"prima &VUOTO& dopo", {{6, 7, u""}}},
      {u"&&", {{0, 2, u""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    std::u16string text = c.text;
    std::vector<TextEdit> edits;
    SubstituteInText(job, text, 0, nullptr, &edits);
    std::optional<std::vector<ParagraphEdit>> plan = PlanParagraphEdits(c.text, text, edits);
    // An assertion that ends the test, since the next line reads the plan.
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(*plan, c.plan);
  }
  // Edits that do not give the result are no plan.
  EXPECT_FALSE(PlanParagraphEdits(u"&A& b", u"x b", {{0, 3, 2}}).has_value());
  // This edit would end at 7 in a text of 5 characters, so the range check refuses it. The one
  // above is in range but leaves 4 characters against the 3 of the result.
  EXPECT_FALSE(PlanParagraphEdits(u"&A& b", u"x b", {{4, 3, 1}}).has_value());
}

TEST(WriterTextTest, ControlCharactersADocumentCannotHoldAreDropped) {
  // The value with a null character needs its length given, or the string would end there. The
  // literals after "\x01" and "\x1f" are split because a hex escape would otherwise take in the
  // "a" or "b" that follows as a further digit.
  const struct {
    std::u16string value;
    std::u16string text;
  } cases[] = {
      {u"a\tb", u"a\tb"},
      {u"a\rb\nc", u"a\rb\nc"},
      {u"a\vb", u"a\nb"},  // a line break, as in Word
      {std::u16string(u"a\0b", 3), u"ab"},
      {u"a\fb", u"a\fb"},  // a page break, as in Word
      {u"\x01"
       u"a\x08\x0e\x1f"
       u"b",
       u"ab"},
      {u"\x7f\x9d\u00e8", u"\x7f\x9d\u00e8"},
  };
  for (const auto& c : cases) {
    // Printed as numbers, so that control characters can be read in a failure message.
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.value.begin(), c.value.end())));
    EXPECT_EQ(WriterText(c.value), c.text);
  }
}

}  // namespace
}  // namespace ormi
