#include "writer/uno_text.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include "writer/uno_string.h"
#include "writer/uno_table.h"

namespace ormi {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

UnoTextEnumeration UnoText::Enumerate() const {
  Reference<css::container::XEnumerationAccess> access(text_, UNO_QUERY_THROW);
  return UnoTextEnumeration(access->createEnumeration());
}

void UnoText::SetString(std::u16string_view text) const { text_->setString(ToOUString(text)); }

bool UnoTextElement::IsParagraph() const {
  Reference<css::lang::XServiceInfo> info(element_, UNO_QUERY_THROW);
  return info->supportsService("com.sun.star.text.Paragraph");
}

std::u16string UnoTextElement::GetString() const {
  Reference<css::text::XTextRange> range(element_, UNO_QUERY_THROW);
  return FromOUString(range->getString());
}

void UnoTextElement::SetString(std::u16string_view text) const {
  Reference<css::text::XTextRange> range(element_, UNO_QUERY_THROW);
  range->setString(ToOUString(text));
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
  Reference<css::text::XTextRange> range(element_, UNO_QUERY_THROW);
  return {range->getStart()};
}

UnoTextRange UnoTextElement::End() const {
  Reference<css::text::XTextRange> range(element_, UNO_QUERY_THROW);
  return {range->getEnd()};
}

void UnoTextElement::Dispose() const {
  Reference<css::lang::XComponent> component(element_, UNO_QUERY_THROW);
  component->dispose();
}

UnoTable UnoTextElement::AsTable() const {
  return UnoTable(Reference<css::text::XTextTable>(element_, UNO_QUERY_THROW));
}

bool UnoTextEnumeration::HasMoreElements() const { return enumeration_->hasMoreElements(); }

UnoTextElement UnoTextEnumeration::NextElement() const {
  Reference<css::uno::XInterface> element(enumeration_->nextElement(), UNO_QUERY_THROW);
  return UnoTextElement(element);
}

}  // namespace ormi
