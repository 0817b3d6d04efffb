#include "office/uno_component.h"

#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "office/uno_interaction.h"
#include "office/uno_string.h"

namespace ormi {

using css::uno::Reference;
using css::uno::UNO_QUERY;

Reference<css::lang::XComponent> LoadComponent(const Reference<css::frame::XDesktop2>& desktop,
                                               const std::u16string& url,
                                               const PropertyList& arguments) {
  PropertyList with_handler(arguments);
  with_handler.realloc(arguments.getLength() + 1);
  with_handler.getArray()[arguments.getLength()] =
      MakePropertyValue("InteractionHandler", css::uno::Any(MakeNonInteractiveHandler()));
  Reference<css::lang::XComponent> document =
      desktop->loadComponentFromURL(ToOUString(url), "_blank", 0, with_handler);
  if (!document.is()) throw css::io::IOException("the document could not be loaded");
  return document;
}

void CloseComponent(const Reference<css::lang::XComponent>& component, bool deliver_ownership) {
  Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
  if (closeable.is()) {
    closeable->close(deliver_ownership);
  } else {
    component->dispose();
  }
}

}  // namespace ormi
