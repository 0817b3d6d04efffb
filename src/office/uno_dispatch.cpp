/*
 * Builds the name/value records that UNO calls take, and sends commands to a frame through the
 * dispatch helper, reducing the answer to a bool.
 */
#include "office/uno_dispatch.h"

#include <com/sun/star/frame/DispatchResultEvent.hpp>
#include <com/sun/star/frame/DispatchResultState.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>

namespace ormi {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

css::beans::PropertyValue MakePropertyValue(const char* name, const css::uno::Any& value) {
  css::beans::PropertyValue record;
  // createFromAscii expects a zero-terminated string of plain ASCII, so `name` cannot carry other
  // characters.
  record.Name = rtl::OUString::createFromAscii(name);
  record.Value = value;
  return record;
}

PropertyList MakePropertyList(std::initializer_list<css::beans::PropertyValue> records) {
  return PropertyList(records.begin(), static_cast<sal_Int32>(records.size()));
}

bool ExecuteDispatch(const Reference<css::frame::XDispatchHelper>& helper,
                     const Reference<css::frame::XFrame>& frame, const char* command,
                     const PropertyList& arguments) {
  Reference<css::frame::XDispatchProvider> provider(frame, UNO_QUERY_THROW);
  css::uno::Any result =
      helper->executeDispatch(provider, rtl::OUString::createFromAscii(command), "", 0, arguments);
  css::frame::DispatchResultEvent event;
  // The extraction succeeds only when the result holds a dispatch event. Any state but FAILURE
  // then counts as done, DONTKNOW included.
  if (result >>= event) return event.State != css::frame::DispatchResultState::FAILURE;
  // A result without an event gives no sign of failure, so the command counts as done.
  return true;
}

}  // namespace ormi
