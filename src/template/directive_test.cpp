#include "template/directive.h"

#include <gtest/gtest.h>

#include <vector>

#include "job/job_fixture.h"
#include "platform/text.h"

namespace ormi {
namespace {

std::string Narrow(std::u16string_view s) { return Utf8FromUtf16(s); }

class FakeHost : public DirectiveHost {
 public:
  void RemoveParagraph() override { ++removed; }
  bool InsertFile(const std::u16string& path) override {
    inserted.push_back(path);
    return insert_succeeds;
  }

  int removed = 0;
  std::vector<std::u16string> inserted;
  bool insert_succeeds = true;
};

class DirectiveTest : public ::testing::Test, protected testing::JobFixture {
 protected:
  // A walk in miniature: directive paragraphs go to the dispatch, the others
  // survive unless they lie in a false block. Answers the surviving
  // paragraphs joined by '/'.
  std::string Walk(const std::vector<std::u16string>& paragraphs) {
    job.StartWalk();
    blocks_.Reset();
    std::string kept;
    for (const auto& p : paragraphs) {
      bool survives = true;
      if (p.starts_with(u"&&")) {
        FakeHost host;
        DispatchDirective(job, blocks_, host, p);
        survives = host.removed == 0;
      } else {
        survives = !blocks_.InFalseBlock();
      }
      if (survives) kept += (kept.empty() ? "" : "/") + Narrow(p);
    }
    return kept;
  }

  BlockState blocks_;
};

TEST_F(DirectiveTest, ClassifiesByTheFirstFourCharacters) {
  struct {
    std::u16string text;
    DirectiveKind kind;
  } cases[] = {
      {u"&&IF &A&", DirectiveKind::kIf},      {u"&&ELSE", DirectiveKind::kElse},
      {u"&&ELSEWHERE", DirectiveKind::kElse}, {u"&&ENDIF", DirectiveKind::kEndIf},
      {u"&&EN", DirectiveKind::kEndIf},       {u"&&INSERT &F&", DirectiveKind::kInsert},
      {u"&&if &A&", DirectiveKind::kNone},    {u"&&I", DirectiveKind::kNone},
      {u"&&XY", DirectiveKind::kNone},        {u"", DirectiveKind::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(ClassifyDirective(c.text), c.kind);
  }
}

TEST_F(DirectiveTest, Blocks) {
  Define({{u"A", 0, u'N', u"1"}, {u"B", 0, u'N', u"0"}});
  struct {
    std::vector<std::u16string> paragraphs;
    std::string kept;
  } cases[] = {
      {{u"&&IF &A&=1", u"X", u"&&ELSE", u"Y", u"&&ENDIF", u"Z"}, "X/Z"},
      {{u"&&IF &A&=2", u"X", u"&&ELSE", u"Y", u"&&ENDIF", u"Z"}, "Y/Z"},
      {{u"&&IF &a&=1", u"X", u"&&ENDIF"}, "X"},
      {{u"&&IF &Z&", u"X", u"&&ENDIF"}, ""},  // undefined: false
      // A block inside a false block is false through its own ELSE.
      {{u"&&IF &B&", u"&&IF &A&", u"X", u"&&ELSE", u"Y", u"&&ENDIF", u"&&ENDIF", u"Z"}, "Z"},
      // A block inside the ELSE branch of a false block is evaluated normally.
      {{u"&&IF &B&", u"A", u"&&ELSE", u"&&IF &A&", u"B", u"&&ENDIF", u"&&ENDIF"}, "B"},
      // Each ELSE flips: the third branch survives when the condition is true.
      {{u"&&IF &A&", u"1", u"&&ELSE", u"2", u"&&ELSE", u"3", u"&&ENDIF"}, "1/3"},
      {{u"&&IF &B&", u"1", u"&&ELSE", u"2", u"&&ELSE", u"3", u"&&ENDIF"}, "2"},
      // Comments go, also inside a false block.
      {{u"&& nota per l'autore", u"&&", u"&&\r", u"X"}, "X"},
      {{u"&&IF &B&", u"&& nota", u"&&", u"X", u"&&ENDIF"}, ""},
      // Names no directive: the paragraph stays.
      {{u"&&if &A&", u"X"}, "&&if &A&/X"},
      {{u"&&\tx", u"&&XY"}, "&&\tx/&&XY"},
      // An &&IF that does not close leaves its block open to the end.
      {{u"&&IF &B&", u"X", u"Y"}, ""},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& p : c.paragraphs) trace += Narrow(p) + " | ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(Walk(c.paragraphs), c.kept);
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(DirectiveTest, UnmatchedElseAndEndIf) {
  EXPECT_EQ(Walk({u"&&ENDIF", u"X"}), "&&ENDIF/X");
  EXPECT_EQ(blocks_.IfLevel, 0);
  EXPECT_EQ(job.run.CurrentMessage, u"Errore - ElaboraIf (Troppe ENDIF)");
  EXPECT_EQ(Walk({u"&&ELSE", u"X"}), "&&ELSE/X");
  EXPECT_EQ(blocks_.IfLevel, 0);
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"Errore - ElaboraIf (Troppe ENDIF)",
                                                     u"Errore - ElaboraIf (Troppe ELSE)"}));
}

// Ten nested blocks work; the eleventh reports, its paragraph stays, and it
// counts as a false block closed by its own &&ENDIF.
TEST_F(DirectiveTest, TooManyNestedBlocks) {
  Define({{u"A", 0, u'N', u"1"}});
  std::vector<std::u16string> paragraphs;
  for (int i = 0; i < 10; ++i) paragraphs.push_back(u"&&IF &A&");
  paragraphs.push_back(u"ten");
  paragraphs.push_back(u"&&IF &A&");
  paragraphs.push_back(u"eleven");
  paragraphs.push_back(u"&&ELSE");
  paragraphs.push_back(u"eleven-else");
  paragraphs.push_back(u"&&IF &A&");  // a twelfth level: reported again
  paragraphs.push_back(u"&&ENDIF");
  paragraphs.push_back(u"&&ENDIF");
  paragraphs.push_back(u"back at ten");
  for (int i = 0; i < 10; ++i) paragraphs.push_back(u"&&ENDIF");
  paragraphs.push_back(u"outside");

  EXPECT_EQ(Walk(paragraphs), "ten/&&IF &A&/&&IF &A&/back at ten/outside");
  EXPECT_EQ(blocks_.IfLevel, 0);
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"Errore - ElaboraIf (Troppe IF)",
                                                     u"Errore - ElaboraIf (Troppe IF)"}));
  EXPECT_TRUE(job.run.CurrentMessage.empty());  // cleared by the last directive
}

TEST_F(DirectiveTest, MessageIsClearedByTheNextDirectiveAndReportedOnce) {
  Define({{u"A", 0, u'N', u"1"}});
  FakeHost host;
  DispatchDirective(job, blocks_, host, u"&&ENDIF");
  EXPECT_EQ(job.run.CurrentMessage, u"Errore - ElaboraIf (Troppe ENDIF)");
  DispatchDirective(job, blocks_, host, u"&& commento");  // a comment leaves it
  EXPECT_EQ(job.run.CurrentMessage, u"Errore - ElaboraIf (Troppe ENDIF)");
  DispatchDirective(job, blocks_, host, u"&&XY");  // no directive, but it clears
  EXPECT_TRUE(job.run.CurrentMessage.empty());
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(DirectiveTest, Insert) {
  Define({{u"ALLEGATO", 0, u'C', u"C:\\doc\\allegato.doc"}, {u"NUMERO", 0, u'M', u"1.500"}});
  struct {
    std::u16string text;
    bool insert_succeeds;
    std::u16string inserted;  // empty: InsertFile not called
    std::u16string message;
  } cases[] = {
      {u"&&INSERT &ALLEGATO&", true, u"C:\\doc\\allegato.doc", u""},
      {u"&&INSERT &allegato& e altro", true, u"C:\\doc\\allegato.doc", u""},
      {u"&&INSERT &NUMERO&", true, u"1.500", u""},  // the value as stored
      {u"&&INSERT &ALLEGATO&", false, u"C:\\doc\\allegato.doc",
       u"Errore - ElaboraInsert (Inserimento)"},
      {u"&&INSERT &ALTRO&", true, u"", u"Errore - ElaboraInsert (Variabile ALTRO Non definita)"},
      {u"&&INSERT &altro&", true, u"", u"Errore - ElaboraInsert (Variabile altro Non definita)"},
      {u"&&INSERT ALLEGATO", true, u"", u"Errore - ElaboraInsert (Manca &)"},
      {u"&&INSERT &ALLEGATO", true, u"", u"Errore - ElaboraInsert (Manca &)"},
      {u"&&INSERT", true, u"", u"Errore - ElaboraInsert (Manca &)"},
      {u"&&INSERT ", true, u"", u"Errore - ElaboraInsert (Manca &)"},
      {u"&&IN &ALLEGATO&", true, u"", u"Errore - ElaboraInsert (Manca &)"},
      {u"&&INSERT &&", true, u"", u"Errore - ElaboraInsert (Variabile  Non definita)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    display.record.message_lines.clear();
    job.StartWalk();
    blocks_.Reset();
    FakeHost host;
    host.insert_succeeds = c.insert_succeeds;
    DispatchDirective(job, blocks_, host, c.text);
    EXPECT_EQ(job.run.CurrentMessage, c.message);
    if (c.message.empty()) {
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_EQ(Messages(), std::vector<std::u16string>{c.message});
    }
    if (c.inserted.empty()) {
      EXPECT_TRUE(host.inserted.empty());
    } else {
      EXPECT_EQ(host.inserted, std::vector<std::u16string>{c.inserted});
    }
    EXPECT_EQ(host.removed, 0);  // the host's insertion takes the paragraph's place
    EXPECT_EQ(job.run.ResolvedCount + job.run.UnresolvedCount, 0);
  }
}

TEST_F(DirectiveTest, InsertInAFalseBlockIsRemovedUnread) {
  Define({{u"ALLEGATO", 0, u'C', u"x.doc"}});
  job.StartWalk();
  FakeHost host;
  DispatchDirective(job, blocks_, host, u"&&IF &NESSUNO&");
  DispatchDirective(job, blocks_, host, u"&&INSERT &ALLEGATO&");
  DispatchDirective(job, blocks_, host, u"&&INSERT &MANCANTE&");
  EXPECT_EQ(host.removed, 3);
  EXPECT_TRUE(host.inserted.empty());
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace ormi
