#include "template/reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace ormi {
namespace {

struct Step {
  std::size_t open;
  std::size_t close;
  std::size_t from_after;
};

// Runs the scan the way the substitution routines do, but without replacing:
// each found reference is passed over by moving `from` past it.
std::vector<Step> Scan(std::u16string_view text) {
  std::vector<Step> steps;
  std::size_t from = 0;
  while (auto span = NextReference(text, from)) {
    steps.push_back({span->open, span->close, from});
    from = span->close + 1;
  }
  return steps;
}

TEST(NextReferenceTest, Steps) {
  struct {
    std::u16string text;
    std::vector<Step> expected;
  } cases[] = {
      {u"Gentile &NOME&,", {{8, 13, 0}}},
      {u"&A&&B&", {{0, 2, 0}, {3, 5, 3}}},
      {u"&&", {{0, 1, 0}}},  // empty name
      {u"nessuno", {}},
      {u"solo &APERTO", {}},  // no closing '&'
      {u"Rossi & Figli, &CITTA&", {{15, 21, 7}}},
      {u"Rossi & Figli", {}},
      {u"&CLIENTE & altro", {{0, 9, 0}}},  // the name is not trimmed
      {u"& CLIENTE&", {}},
      // One blank-led '&' is passed over per step: the second one opens the
      // reference " B".
      {u"x & y & B&", {{6, 9, 3}}},
      {u"&", {}},
      {u"&A& ", {{0, 2, 0}}},
      {u"fine &", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.text));
    auto steps = Scan(c.text);
    ASSERT_EQ(steps.size(), c.expected.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].open, c.expected[i].open) << i;
      EXPECT_EQ(steps[i].close, c.expected[i].close) << i;
      EXPECT_EQ(steps[i].from_after, c.expected[i].from_after) << i;
    }
  }
}

TEST(NextReferenceTest, StartMovesOnlyAtABlankAfterAmpersand) {
  std::size_t from = 2;
  auto span = NextReference(u"&A& &B&", from);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->open, 4u);  // the '&' at 2 stands before a blank
  EXPECT_EQ(span->close, 6u);
  EXPECT_EQ(from, 3u);

  from = 0;
  span = NextReference(u"&ab&", from);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->NameStart(), 1u);
  EXPECT_EQ(span->NameLength(), 2u);
  EXPECT_EQ(from, 0u);

  from = 100;
  EXPECT_FALSE(NextReference(u"&A&", from));
}

}  // namespace
}  // namespace ormi
