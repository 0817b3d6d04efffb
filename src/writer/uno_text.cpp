/*
 * Reads, writes and formats Writer text through UNO. An enumeration hands out elements, and each
 * one finds out when it is made whether it is a paragraph; its later calls branch on that. Text
 * without a form feed is set in one call, while text with one goes through a cursor to
 * WriteWriterText, which writes everything first and then marks the paragraphs that begin a page.
 */
#include "writer/uno_text.h"

#include <algorithm>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include "office/uno_string.h"
#include "writer/uno_table.h"

namespace ormi {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

void WriteWriterText(const Reference<css::text::XTextCursor>& cursor, std::u16string_view text) {
  const std::size_t first_break = text.find(u'\f');
  if (first_break == std::u16string_view::npos) {
    cursor->setString(ToOUString(text));
    return;
  }
  // Each form feed becomes one carriage return, so the length stays the same and an index in
  // `text` is still a distance from the start of what was written.
  std::u16string paragraphs(text);
  for (char16_t& c : paragraphs) {
    if (c == u'\f') c = u'\r';
  }
  cursor->setString(ToOUString(paragraphs));
  // The search runs over `text`, since `paragraphs` has no form feeds left.
  for (std::size_t at = first_break; at != std::u16string_view::npos;
       at = text.find(u'\f', at + 1)) {
    // A second cursor does the walking, so that `cursor` keeps selecting the whole written text,
    // as callers are promised.
    Reference<css::text::XTextCursor> start =
        cursor->getText()->createTextCursorByRange(cursor->getStart());
    // Moves at + 1 characters, one past the break, into the paragraph it opened: in "ab\fcd" the
    // break is at 2 and three moves land before "c". goRight takes a 16-bit count, so a break at
    // 40000 is reached in steps of 32767 and 7234.
    for (std::size_t moved = 0; moved <= at;) {
      const std::size_t step = std::min<std::size_t>(at + 1 - moved, 0x7FFF);
      start->goRight(static_cast<sal_Int16>(step), false);
      moved += step;
    }
    try {
      Reference<css::beans::XPropertySet>(start, UNO_QUERY_THROW)
          ->setPropertyValue("BreakType", Any(css::style::BreakType_PAGE_BEFORE));
    } catch (const css::uno::Exception&) {
      // A text without pages (a header, a frame) keeps the paragraph break.
    }
  }
}

UnoTextEnumeration UnoText::Enumerate() const {
  Reference<css::container::XEnumerationAccess> access(text_, UNO_QUERY_THROW);
  return UnoTextEnumeration(access->createEnumeration());
}

UnoTextEnumeration UnoText::EnumerateFrom(const UnoTextElement& paragraph) const {
  // The enumeration of a cursor covers the paragraphs and tables it spans, so it is stretched from
  // the paragraph's start to the end of the text.
  Reference<css::text::XTextCursor> cursor =
      text_->createTextCursorByRange(paragraph.Start().range);
  cursor->gotoEnd(true);
  Reference<css::container::XEnumerationAccess> access(cursor, UNO_QUERY_THROW);
  return UnoTextEnumeration(access->createEnumeration());
}

void UnoText::SetString(std::u16string_view text) const {
  if (text.find(u'\f') == std::u16string_view::npos) return text_->setString(ToOUString(text));
  Reference<css::text::XTextCursor> cursor = text_->createTextCursor();
  cursor->gotoStart(false);
  cursor->gotoEnd(true);
  WriteWriterText(cursor, text);
}

void UnoText::SetCharColor(sal_Int32 color) const {
  Reference<css::text::XTextCursor> cursor = text_->createTextCursor();
  cursor->gotoStart(false);
  cursor->gotoEnd(true);
  Reference<css::beans::XPropertySet> properties(cursor, UNO_QUERY_THROW);
  properties->setPropertyValue("CharColor", Any(color));
}

// `paragraph_` is queried from `element_`, not from the parameter, which has been moved from by
// then; this relies on `element_` being declared first. The query does not throw, so a table
// simply leaves `paragraph_` empty.
UnoTextElement::UnoTextElement(Reference<css::uno::XInterface> element)
    : element_(std::move(element)), paragraph_(element_, css::uno::UNO_QUERY) {}

std::u16string UnoTextElement::GetString() const {
  if (paragraph_.is()) return FromOUString(paragraph_->getString());
  Reference<css::text::XTextRange> range(element_, UNO_QUERY_THROW);
  return FromOUString(range->getString());
}

void UnoTextElement::SetString(std::u16string_view text) const {
  // A table has no text range of its own, so writing to one throws here before anything changes.
  Reference<css::text::XTextRange> range(
      paragraph_.is() ? paragraph_ : Reference<css::text::XTextRange>(element_, UNO_QUERY_THROW));
  if (text.find(u'\f') == std::u16string_view::npos) return range->setString(ToOUString(text));
  WriteWriterText(range->getText()->createTextCursorByRange(range), text);
}

void UnoTextElement::SetCharColor(sal_Int32 color) const {
  Reference<css::beans::XPropertySet> properties(element_, UNO_QUERY_THROW);
  properties->setPropertyValue("CharColor", Any(color));
}

void UnoTextElement::SetCharWeight(float weight) const {
  Reference<css::beans::XPropertySet> properties(element_, UNO_QUERY_THROW);
  properties->setPropertyValue("CharWeight", Any(weight));
}

UnoTextRange UnoTextElement::Start() const {
  Reference<css::text::XTextContent> content(element_, UNO_QUERY_THROW);
  // A table's position is taken from its anchor in the surrounding text.
  return {paragraph_.is() ? paragraph_->getStart() : content->getAnchor()->getStart()};
}

UnoTextRange UnoTextElement::End() const {
  Reference<css::text::XTextContent> content(element_, UNO_QUERY_THROW);
  return {paragraph_.is() ? paragraph_->getEnd() : content->getAnchor()->getEnd()};
}

void UnoTextElement::Dispose() const {
  Reference<css::lang::XComponent> component(element_, UNO_QUERY_THROW);
  component->dispose();
}

std::vector<UnoTextPortion> UnoTextElement::Portions(bool with_texts) const {
  Reference<css::container::XEnumerationAccess> access(element_, UNO_QUERY_THROW);
  Reference<css::container::XEnumeration> portions = access->createEnumeration();
  std::vector<UnoTextPortion> result;
  while (portions->hasMoreElements()) {
    Reference<css::text::XTextRange> range(portions->nextElement(), UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> properties(range, UNO_QUERY_THROW);
    rtl::OUString type;
    properties->getPropertyValue("TextPortionType") >>= type;
    // Only the exact type "Text" counts as plain text; every other piece stays in the list, so
    // that the order and the offsets of the pieces hold.
    result.push_back(
        {range, with_texts ? FromOUString(range->getString()) : std::u16string(), type == "Text"});
  }
  return result;
}

UnoTable UnoTextElement::AsTable() const {
  return UnoTable(Reference<css::text::XTextTable>(element_, UNO_QUERY_THROW));
}

bool UnoTextEnumeration::HasMoreElements() const { return enumeration_->hasMoreElements(); }

UnoTextElement UnoTextEnumeration::NextElement() const {
  // At the end of the enumeration nextElement throws, so HasMoreElements is to be asked first.
  Reference<css::uno::XInterface> element(enumeration_->nextElement(), UNO_QUERY_THROW);
  return UnoTextElement(element);
}

}  // namespace ormi
