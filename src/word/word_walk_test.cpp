#include "word/word_walk.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "word/word_fixture.h"

namespace ormi::word {
namespace {

TEST(ContainsCntInUpperCaseTest, AsInTheUpperCaseText) {
  struct {
    std::u16string_view text;
    bool expected;
  } cases[] = {
      {u"&CNTA&", true},
      {u"&cntA&", true},
      {u"riga &X& cNt", true},
      {u"&C&NT", false},
      {u"CN", false},
      {u"", false},
      {u"\u0108NT", false},  // a C with circumflex stays
                             // itself
      {u"C\u0143T", false},  // and so does an N with acute
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.text));
    EXPECT_EQ(ContainsCntInUpperCase(c.text), c.expected);
    EXPECT_EQ(ToUpper(c.text).find(u"CNT") != std::u16string::npos, c.expected);
  }
}

// The test folds case by one bit: it holds only while ToUpper turns no other
// code unit into 'C', 'N' or 'T'.
TEST(ContainsCntInUpperCaseTest, AgreesWithToUpperOnEveryCodeUnit) {
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const char16_t c = static_cast<char16_t>(u);
    for (char16_t letter : {u'C', u'N', u'T'}) {
      ASSERT_EQ(ToUpper(c) == letter, (c | 0x20) == (letter | 0x20)) << static_cast<int>(u);
    }
  }
}

// The walk of a document built in memory, twice as the run sequence walks it:
// the branch the condition chooses stays and the directive paragraphs go, and
// the references are replaced in the text that stays.
TEST(WordWalkTest, ConditionalBlocksKeepTheChosenBranch) {
  using testing::P;
  const std::string body = P("Gentile &amp;CLIENTE&amp;") + P("&amp;&amp;IF &amp;TIPO&amp;=P") +
                           P("privato &amp;CLIENTE&amp;") + P("&amp;&amp;ELSE") + P("azienda") +
                           P("&amp;&amp;ENDIF") + P("fine") + "<w:sectPr/>";
  struct {
    std::u16string tipo;
    std::vector<std::string> expected;
  } cases[] = {
      {u"P", {"Gentile Rossi|", "privato Rossi|", "fine|"}},
      {u"A", {"Gentile Rossi|", "azienda|", "fine|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.tipo));
    testing::WordFixture f;
    f.Define({{u"CLIENTE", 0, u'C', u"Rossi"}, {u"TIPO", 0, u'C', c.tipo}});
    f.Open(body);
    f.Walk(1);
    EXPECT_EQ(f.job.run.ResolvedCount, c.tipo == u"P" ? 2 : 1);
    f.Walk(1);
    // The log's counters are the last walk's, which found nothing left.
    EXPECT_EQ(f.job.run.ResolvedCount, 0);
    EXPECT_EQ(f.Save(), c.expected);
    EXPECT_TRUE(f.Messages().empty());
  }
}

// A directive that fails reports its message once, stays in the document as
// the mark of the failure, and ends the run's walking.
TEST(WordWalkTest, AFailedDirectiveStaysAndIsReportedOnce) {
  using testing::P;
  testing::WordFixture f;
  f.Define({{u"CLIENTE", 0, u'C', u"Rossi"}});
  f.Open(P("&amp;CLIENTE&amp;") + P("&amp;&amp;ENDIF") + P("&amp;CLIENTE&amp;") + "<w:sectPr/>");
  f.Walk();
  EXPECT_EQ(f.Messages(), std::vector<std::u16string>{u"Errore - ElaboraIf (Troppe ENDIF)"});
  EXPECT_EQ(f.Save(), (std::vector<std::string>{"Rossi|", "&&ENDIF|", "Rossi|"}));
}
}  // namespace
}  // namespace ormi::word
