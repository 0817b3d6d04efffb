#include "template/reference.h"

namespace ormi {

std::optional<ReferenceSpan> NextReference(std::u16string_view text, std::size_t& from) {
  if (from >= text.size()) return std::nullopt;
  std::size_t open = text.find(u'&', from);
  if (open == std::u16string_view::npos) return std::nullopt;
  std::size_t close = text.find(u'&', open + 1);
  if (close == std::u16string_view::npos) return std::nullopt;
  // An '&' before a blank is ordinary text ("Rossi & Figli"). Only one such
  // '&' is passed over per step, and the scan start moves past it for good.
  if (open + 1 < text.size() && text[open + 1] == u' ') {
    from = open + 1;
    open = close;
    close = text.find(u'&', open + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
  }
  return ReferenceSpan{open, close};
}

}  // namespace ormi
