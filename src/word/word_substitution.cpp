#include "word/word_substitution.h"

#include <array>
#include <cstring>

#include "platform/text.h"
#include "template/lookup.h"
#include "template/reference.h"
#include "template/render.h"

namespace ormi::word {
namespace {

constexpr std::array<std::u16string_view, 4> kMissingValueMarkers = {
    u"<FEHLENDE-NUMMER ", u"<FEHLENDER-TEXT ", u"<NUMERO-MANCANTE ", u"<TESTO-MANCANTE "};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Equal texts, compared as memory: the generic comparison of char16_t strings
// goes one code unit at a time.
bool SameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

}  // namespace

std::vector<std::u16string> SplitReplacement(std::u16string_view value) {
  std::vector<std::u16string> chunks;
  std::u16string_view rest = value;
  while (rest.size() > kMaxReplacementLength) {
    // A character outside the basic plane is never cut in two.
    std::size_t length = kChunkLength;
    if (IsHighSurrogate(rest[length - 1])) --length;
    std::u16string chunk(rest.substr(0, length));
    chunk += kContinuationPlaceholder;
    chunks.push_back(std::move(chunk));
    rest.remove_prefix(length);
  }
  chunks.emplace_back(rest);
  return chunks;
}

bool ContainsMissingValueMarker(std::u16string_view text) {
  // Every marker opens with '<', which no other character upper-cases to.
  if (text.find(u'<') == std::u16string_view::npos) return false;
  const std::u16string upper = ToUpper(text);
  for (std::u16string_view marker : kMissingValueMarkers) {
    if (upper.find(marker) != std::u16string::npos) return true;
  }
  return false;
}

bool ReplaceInRange(WordBackendState& state, std::u16string_view find_text,
                    std::u16string_view value) {
  if (value.size() <= kMaxReplacementLength) {  // one chunk, the value itself
    if (!state.CurrentRange->FindExecute(find_text, value)) return false;
    if (ContainsMissingValueMarker(value))
      state.CurrentRange->SetHighlightColorIndex(kHighlightYellow);
    return true;
  }
  std::u16string_view find = find_text;
  for (const std::u16string& chunk : SplitReplacement(value)) {
    // Find.Execute narrows CurrentRange to the inserted chunk, so the next
    // find meets the placeholder at its end.
    if (!state.CurrentRange->FindExecute(find, chunk)) return false;
    if (ContainsMissingValueMarker(chunk))
      state.CurrentRange->SetHighlightColorIndex(kHighlightYellow);
    find = kContinuationPlaceholder;
  }
  return true;
}

namespace {

// The passes over a paragraph outside a false block.
void SubstituteInParagraph(WordBackendState& state, std::u16string text) {
  Job& job = state.job;
  std::size_t from = 0;
  // `text` is the paragraph's text as each pass reads it afresh: the text
  // read after the previous pass's replacement, which nothing has changed
  // since.
  const std::size_t length_limit = text.size() + kMaxParagraphGrowth;
  // The pass bound, ReferenceBudget of the paragraph as it was written, is
  // never below kMaxReferencesPerParagraph: it is counted only for a
  // paragraph that gets that far, from the text kept after the first pass.
  std::u16string original;
  int budget = 0;
  for (int handled = 0;; ++handled) {
    if (handled >= kMaxReferencesPerParagraph) {
      if (budget == 0) budget = ReferenceBudget(original);
      if (handled >= budget) return;
    }
    if (text.size() > length_limit) return;
    const std::optional<ReferenceSpan> reference = NextReference(text, from);
    if (!reference) return;
    // The reference as written, "&name&", and its name: views of `text`,
    // which stays as it is until the pass is over.
    const std::u16string_view written =
        std::u16string_view(text).substr(reference->open, reference->close - reference->open + 1);
    const std::u16string_view name = written.substr(1, written.size() - 2);
    const Lookup lookup = FindVariable(job.variables, name);
    bool replaced = false;
    if (lookup.entry == 0) {
      replaced = state.CurrentRange->FindExecute(written, name);
      if (replaced) ++job.run.UnresolvedCount;
    } else {
      state.FormattedValue = RenderValue(job.variables[lookup.entry], name);
      replaced = ReplaceInRange(state, written, state.FormattedValue);
      if (replaced) ++job.run.ResolvedCount;
    }
    state.CurrentRange = state.CurrentParagraph->GetRange();
    // A find that met nothing, or a value that brings its own reference back,
    // would find the same reference for ever: past the bounds, or when a
    // replacement changed nothing, the rest of the paragraph stays as it is.
    if (!replaced) return;
    std::u16string after = state.CurrentRange->Text();
    if (SameText(after, text)) return;
    if (handled == 0) original = std::move(text);
    text = std::move(after);
  }
}

}  // namespace

void SubstituteWordReferences(WordBackendState& state) {
  if (state.blocks.InFalseBlock()) {
    state.CurrentRange->Delete();
    return;
  }
  SubstituteInParagraph(state, state.CurrentRange->Text());
}

void SubstituteWordReferences(WordBackendState& state, std::u16string text) {
  if (state.blocks.InFalseBlock()) {
    state.CurrentRange->Delete();
    return;
  }
  SubstituteInParagraph(state, std::move(text));
}

}  // namespace ormi::word
