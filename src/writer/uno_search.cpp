#include "writer/uno_search.h"

#include <algorithm>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTable.hpp>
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

namespace {

// The table of the body that holds the cell `cell` (its own table, or the
// table whose cell holds that one, and so on); nothing for a cell of a table
// in a frame, a header or a note.
Reference<css::text::XTextTable> BodyTableHolding(Reference<css::text::XText> cell,
                                                  const Reference<css::uno::XInterface>& body) {
  // Tables nest only so deep in a document a word processor can open.
  for (int depth = 0; depth < 1000 && cell.is(); ++depth) {
    // A frame's or a header's text, which are no cells, holds no body table.
    if (!Reference<css::table::XCell>(cell, UNO_QUERY).is()) return nullptr;
    Reference<css::beans::XPropertySet> cell_properties(cell, UNO_QUERY_THROW);
    Reference<css::text::XText> parent;
    cell_properties->getPropertyValue("ParentText") >>= parent;
    if (Reference<css::uno::XInterface>(parent, UNO_QUERY) == body) {
      Reference<css::beans::XPropertySet> cursor(cell->createTextCursor(), UNO_QUERY_THROW);
      Reference<css::text::XTextTable> table;
      cursor->getPropertyValue("TextTable") >>= table;
      return table;
    }
    cell = parent;
  }
  return nullptr;
}

}  // namespace

std::optional<std::vector<UnoTextElement>> BodyElementsWithAmpersand(const UnoDocument& document,
                                                                     const UnoText& body) {
  Reference<css::util::XSearchable> searchable(document.Get(), UNO_QUERY_THROW);
  Reference<css::util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
  // From the first "&" of a paragraph to its end: one match a paragraph.
  descriptor->setSearchString("&.*");
  Reference<css::beans::XPropertySet> options(descriptor, UNO_QUERY_THROW);
  options->setPropertyValue("SearchRegularExpression", Any(true));
  Reference<css::container::XIndexAccess> found = searchable->findAll(descriptor);
  const Reference<css::uno::XInterface> body_identity(body.Get(), UNO_QUERY_THROW);
  std::vector<UnoTextElement> elements;
  // Every call is a round trip to the office, so a match costs as few as
  // can be: an object of the office comes to ORMI as one proxy for each of its
  // interfaces, so two references of the same interface are the same object
  // exactly when they are the same pointer.
  css::uno::XInterface* last = nullptr;
  std::size_t ampersands_found = 0;
  try {
    const sal_Int32 count = found.is() ? found->getCount() : 0;
    for (sal_Int32 i = 0; i < count; ++i) {
      Reference<css::text::XTextRange> range;
      if (!(found->getByIndex(i) >>= range) || !range.is()) return std::nullopt;
      Reference<css::text::XText> text = range->getText();
      Reference<css::uno::XInterface> element;
      if (text.get() == body.Get().get()) {
        Reference<css::beans::XPropertySet> properties(range, UNO_QUERY_THROW);
        Reference<css::text::XTextContent> paragraph;
        properties->getPropertyValue("TextParagraph") >>= paragraph;
        if (!paragraph.is()) return std::nullopt;
        element = paragraph;
      } else {
        Reference<css::text::XTextTable> table = BodyTableHolding(text, body_identity);
        if (!table.is()) continue;  // not in the body
        element = table;
      }
      const std::u16string matched = FromOUString(range->getString());
      ampersands_found +=
          static_cast<std::size_t>(std::count(matched.begin(), matched.end(), u'&'));
      if (element.get() != last) {
        last = element.get();
        elements.emplace_back(std::move(element));
      }
    }
  } catch (const css::beans::UnknownPropertyException&) {
    return std::nullopt;  // an office without these properties
  }
  const std::u16string text = FromOUString(body.Get()->getString());
  if (static_cast<std::size_t>(std::count(text.begin(), text.end(), u'&')) != ampersands_found)
    return std::nullopt;
  return elements;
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

void ReplaceCharacters(const Reference<css::text::XTextCursor>& cursor,
                       const Reference<css::text::XTextRange>& at, std::size_t skip,
                       std::size_t length, const std::u16string& replacement,
                       bool formatted_as_before) {
  cursor->gotoRange(at, false);
  if (formatted_as_before) {
    // Text written in place of a selection takes the formatting of the
    // character before it, which is the first one's here: one change.
    GoRight(cursor, skip, false);
    GoRight(cursor, length, true);
    WriteWriterText(cursor, replacement);
    return;
  }
  GoRight(cursor, skip + 1, false);
  GoRight(cursor, length - 1, true);
  ReplaceAfterFirst(cursor, replacement);
}

}  // namespace ormi
