#include "writer/uno_search.h"

#include <algorithm>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/util/XSearchDescriptor.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include "office/uno_string.h"
#include "writer/uno_text.h"

namespace ormi {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

std::vector<UnoFoundText> FindAllInDocument(const UnoDocument& document,
                                            const std::u16string& pattern) {
  Reference<css::util::XSearchable> searchable(document.Get(), UNO_QUERY_THROW);
  Reference<css::util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
  descriptor->setSearchString(ToOUString(pattern));
  Reference<css::beans::XPropertySet> options(descriptor, UNO_QUERY_THROW);
  options->setPropertyValue("SearchRegularExpression", Any(true));
  options->setPropertyValue("SearchCaseSensitive", Any(false));
  Reference<css::container::XIndexAccess> found = searchable->findAll(descriptor);
  std::vector<UnoFoundText> result;
  if (!found.is()) return result;
  const sal_Int32 count = found->getCount();
  result.reserve(static_cast<std::size_t>(count));
  for (sal_Int32 i = 0; i < count; ++i) {
    Reference<css::text::XTextRange> range(found->getByIndex(i), UNO_QUERY);
    if (!range.is()) continue;
    result.push_back({{range}, FromOUString(range->getString())});
  }
  return result;
}

bool DirectlyFollows(const UnoTextRange& before, const UnoTextRange& after) {
  try {
    Reference<css::text::XTextRangeCompare> compare(before.range->getText(), UNO_QUERY);
    if (!compare.is()) return false;
    return compare->compareRegionStarts(before.range->getEnd(), after.range->getStart()) == 0;
  } catch (...) {
    return false;  // ranges of different texts
  }
}

namespace {

// The cursor's moves take a 16-bit count.
void GoRight(const Reference<css::text::XTextCursor>& cursor, std::size_t count, bool expand) {
  while (count > 0) {
    const std::size_t step = std::min<std::size_t>(count, 0x7FFF);
    cursor->goRight(static_cast<sal_Int16>(step), expand);
    count -= step;
  }
}

// The cursor selects the characters after the first one of those to replace
// (it may select none). The new text is written there, after the first
// character, where it takes that character's formatting as typing would;
// then the first character goes.
void ReplaceAfterFirst(const Reference<css::text::XTextCursor>& cursor,
                       const std::u16string& replacement) {
  if (!replacement.empty() || !cursor->isCollapsed()) WriteWriterText(cursor, replacement);
  cursor->collapseToStart();
  cursor->goLeft(1, true);
  cursor->setString(rtl::OUString());
}

}  // namespace

void ReplaceRangeAndFollowing(const UnoTextRange& range, int extra,
                              const std::u16string& replacement) {
  // A cursor made from a found range may point at the range's start, so it
  // is built from the start and stretched over the range and beyond.
  Reference<css::text::XTextCursor> cursor =
      range.range->getText()->createTextCursorByRange(range.range->getStart());
  cursor->goRight(1, false);
  cursor->gotoRange(range.range->getEnd(), true);
  if (extra > 0) cursor->goRight(static_cast<sal_Int16>(extra), true);
  ReplaceAfterFirst(cursor, replacement);
}

void ReplaceCharacters(const Reference<css::text::XTextRange>& at, std::size_t skip,
                       std::size_t length, const std::u16string& replacement) {
  Reference<css::text::XTextCursor> cursor = at->getText()->createTextCursorByRange(at);
  GoRight(cursor, skip + 1, false);
  GoRight(cursor, length - 1, true);
  ReplaceAfterFirst(cursor, replacement);
}

}  // namespace ormi
