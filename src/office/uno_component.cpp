/*
 * Loads documents through the office's component loader and closes them again. Both loading
 * functions go through LoadWith, which adds the handler that answers the office's questions; they
 * differ in the object asked to load and in the target frame name. A failed load reaches the
 * caller as an exception, so a returned reference is not empty.
 */
#include "office/uno_component.h"

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "office/uno_interaction.h"
#include "office/uno_string.h"

namespace ormi {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

Reference<css::lang::XComponent> LoadWith(const Reference<css::frame::XComponentLoader>& loader,
                                          const rtl::OUString& target, const std::u16string& url,
                                          const PropertyList& arguments) {
  PropertyList with_handler(arguments);
  // UNO sequences are copied on write, so growing this copy leaves the caller's list as it was.
  // One argument becomes two, with the handler at index 1.
  with_handler.realloc(arguments.getLength() + 1);
  with_handler.getArray()[arguments.getLength()] =
      MakePropertyValue("InteractionHandler", css::uno::Any(MakeNonInteractiveHandler()));
  Reference<css::lang::XComponent> document =
      loader->loadComponentFromURL(ToOUString(url), target, 0, with_handler);
  // The loader can report a failure by an empty reference instead of throwing; this turns both
  // into exceptions.
  if (!document.is()) throw css::io::IOException("the document could not be loaded");
  return document;
}

}  // namespace

Reference<css::lang::XComponent> LoadComponent(const Reference<css::frame::XDesktop2>& desktop,
                                               const std::u16string& url,
                                               const PropertyList& arguments) {
  return LoadWith(Reference<css::frame::XComponentLoader>(desktop, UNO_QUERY_THROW), "_blank", url,
                  arguments);
}

Reference<css::lang::XComponent> LoadComponentIntoFrame(const Reference<css::frame::XFrame>& frame,
                                                        const std::u16string& url,
                                                        const PropertyList& arguments) {
  return LoadWith(Reference<css::frame::XComponentLoader>(frame, UNO_QUERY_THROW), "_self", url,
                  arguments);
}

void CloseComponent(const Reference<css::lang::XComponent>& component, bool deliver_ownership) {
  Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
  if (closeable.is()) {
    // The close can be vetoed with an exception; when `deliver_ownership` is true, whoever vetoed
    // must then close the document later.
    closeable->close(deliver_ownership);
  } else {
    // Without XCloseable there is no close to ask for, so the component is disposed outright.
    component->dispose();
  }
}

}  // namespace ormi
