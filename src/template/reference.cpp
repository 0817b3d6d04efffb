#include "template/reference.h"

#include "platform/text.h"

namespace ormi {

std::optional<ReferenceSpan> NextReference(std::u16string_view text, std::size_t& from) {
  if (from >= text.size()) return std::nullopt;
  std::size_t open = FindUnit(text, u'&', from);
  if (open == std::u16string_view::npos) return std::nullopt;
  std::size_t close = FindUnit(text, u'&', open + 1);
  if (close == std::u16string_view::npos) return std::nullopt;
  // An '&' before a blank is ordinary text ("Rossi & Figli"). Only one such
  // '&' is passed over per step, and the scan start moves past it for good.
  if (open + 1 < text.size() && text[open + 1] == u' ') {
    from = open + 1;
    open = close;
    close = FindUnit(text, u'&', open + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
  }
  return ReferenceSpan{open, close};
}

int ReferenceBudget(std::u16string_view text) {
  std::size_t ampersands = 0;
  for (char16_t c : text) ampersands += c == u'&';
  // Two '&' per reference, counted generously as one each.
  const std::size_t budget = ampersands + kMaxReferencesPerParagraph;
  return budget > 1u << 30 ? 1 << 30 : static_cast<int>(budget);
}

}  // namespace ormi
