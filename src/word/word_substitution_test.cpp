/*
 * Checks substitution at two levels. The first tests call the pure text functions directly: where
 * SplitReplacement cuts a long value, and when ContainsMissingValueMarker sees a marker. The last
 * test runs whole documents through a fixture that defines variables, opens a paragraph, walks it
 * and saves it, then compares the text and formatting of the result.
 */
#include "word/word_substitution.h"

#include <gtest/gtest.h>

#include <string>

#include "word/word_fixture.h"

namespace ormi::word {
namespace {

std::u16string Letters(std::size_t count, char16_t letter = u'a') {
  return std::u16string(count, letter);
}

// The lengths sit on both sides of the limits. With 504 characters, 250 are cut off and the
// remaining 254 still fit whole; with 505, the remaining 255 are one too many, so a further 250
// are cut off and 5 are left.
TEST(SplitReplacementTest, ChunksOfAtMost254JoinedByThePlaceholder) {
  struct {
    std::size_t length;
    std::vector<std::size_t> chunk_lengths;  // without the placeholder
  } cases[] = {
      {0, {0}},          {254, {254}},         {255, {250, 5}},
      {504, {250, 254}}, {505, {250, 250, 5}}, {600, {250, 250, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string value;
    // Cycling through the alphabet makes a lost, repeated or swapped piece show up in `joined`,
    // which a single repeated letter could hide.
    for (std::size_t i = 0; i < c.length; ++i) value.push_back(u'a' + i % 26);
    const std::vector<std::u16string> chunks = SplitReplacement(value);
    ASSERT_EQ(chunks.size(), c.chunk_lengths.size());
    std::u16string joined;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      const bool last = i + 1 == chunks.size();
      // A full chunk is exactly at the limit: 250 characters and the 4 of the placeholder.
      EXPECT_LE(chunks[i].size(), kMaxReplacementLength);
      EXPECT_EQ(chunks[i].size(),
                c.chunk_lengths[i] + (last ? 0 : kContinuationPlaceholder.size()));
      EXPECT_EQ(chunks[i].ends_with(kContinuationPlaceholder), !last);
      joined += last ? chunks[i] : chunks[i].substr(0, c.chunk_lengths[i]);
    }
    EXPECT_EQ(joined, value);
  }
}

TEST(SplitReplacementTest, PlaceholderIsAmpersandDollarPoundAmpersand) {
  EXPECT_EQ(kContinuationPlaceholder, std::u16string_view(u"&$\u00A3&"));
}

// The high surrogate is at index 249, the last unit of a 250-unit chunk, so the cut moves back to
// 249 and the pair opens the second chunk.
TEST(SplitReplacementTest, NeverCutsACharacterOutsideTheBasicPlane) {
  // U+1F600 as a surrogate pair straddling the 250th position.
  const std::u16string value = Letters(249) + u"\U0001F600" + Letters(100, u'b');
  const std::vector<std::u16string> chunks = SplitReplacement(value);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], Letters(249) + std::u16string(kContinuationPlaceholder));
  EXPECT_EQ(chunks[1], u"\U0001F600" + Letters(100, u'b'));
}

TEST(MissingValueMarkerTest, FoundInAnyLetterCaseWithItsBlank) {
  struct {
    std::u16string_view text;
    bool expected;
  } cases[] = {
      {u"<TESTO-MANCANTE x", true},
      {u"prima <testo-mancante dopo", true},
      {u"<Numero-Mancante ", true},
      {u"<FEHLENDER-TEXT ", true},
      {u"<fehlende-nummer ", true},
      {u"<TESTO-MANCANTE", false},  // the marker ends in a blank
      {u"TESTO-MANCANTE ", false},
      {u"<TESTO-MANC", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    // The texts are plain ASCII, so narrowing each unit to a char loses nothing.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(ContainsMissingValueMarker(c.text), c.expected);
  }
}

// The first chunk takes the 240 letters and "<TESTO-MAN"; the second starts with "CANTE ". Each
// chunk is searched by itself, so neither matches.
TEST(MissingValueMarkerTest, MarkerStraddlingTwoChunksIsInNeither) {
  const std::u16string value = Letters(240) + u"<TESTO-MANCANTE " + Letters(100);
  const std::vector<std::u16string> chunks = SplitReplacement(value);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_FALSE(ContainsMissingValueMarker(chunks[0]));
  EXPECT_FALSE(ContainsMissingValueMarker(chunks[1]));
}

// References replaced in a document built in memory: the value takes the
// formatting of the run the reference starts in, an unknown name is left
// bare, a long value goes in whole by chunks, and only a chunk that carries a
// missing-value marker is highlighted.
TEST(WordSubstitutionTest, ReferencesInTheDocument) {
  const std::string long_value(300, 'x');
  // At 282 characters this is cut after 250, which leaves ten letters and the whole marker in the
  // second chunk: only that part is expected in yellow.
  const std::string marked = std::string(260, 'a') + "<TESTO-MANCANTE CITTA>";
  struct {
    const char* what;
    std::string paragraph;
    std::string expected;
  } cases[] = {
      {"split over runs",
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Caro &amp;CLI</w:t></w:r>"
       "<w:r><w:rPr><w:i/></w:rPr><w:t>ENTE&amp;</w:t></w:r><w:r><w:t>, saluti</w:t></w:r></w:p>",
       "[b]Caro Rossi|, saluti|"},
      {"unknown name", testing::P("a &amp;NOPE&amp; b"), "a NOPE b|"},
      {"long value", testing::P("[&amp;LUNGO&amp;]"), "[" + long_value + "]|"},
      {"missing-value marker", testing::P("nota &amp;MANCA&amp; fine"),
       "nota |[hl=yellow]<TESTO-MANCANTE CITTA>| fine|"},
      {"marker in the last chunk", testing::P("&amp;SEGNATO&amp;"),
       std::string(250, 'a') + "|[hl=yellow]" + std::string(10, 'a') + "<TESTO-MANCANTE CITTA>|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case keeps variables and document from carrying over.
    testing::WordFixture f;
    f.Define({{u"CLIENTE", 0, u'C', u"Rossi"},
              {u"LUNGO", 0, u'C', Utf16FromUtf8(long_value)},
              {u"MANCA", 0, u'C', u"<TESTO-MANCANTE CITTA>"},
              {u"SEGNATO", 0, u'C', Utf16FromUtf8(marked)}});
    f.Open(c.paragraph + "<w:sectPr/>");
    f.Walk();
    // In the expected strings '|' closes a run and the brackets before a text give its formatting.
    EXPECT_EQ(f.Save(), std::vector<std::string>{c.expected});
  }
}
}  // namespace
}  // namespace ormi::word
