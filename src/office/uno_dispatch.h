// Property records and dispatcher commands. MakePropertyValue is the one way
// the back-end builds the name/value records that UNO calls take.
#pragma once

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <initializer_list>

namespace ormi {

using PropertyList = css::uno::Sequence<css::beans::PropertyValue>;

css::beans::PropertyValue MakePropertyValue(const char* name, const css::uno::Any& value);
PropertyList MakePropertyList(std::initializer_list<css::beans::PropertyValue> records);

// Sends a ".uno:" command to a frame; true when the office reports it done.
bool ExecuteDispatch(const css::uno::Reference<css::frame::XDispatchHelper>& helper,
                     const css::uno::Reference<css::frame::XFrame>& frame, const char* command,
                     const PropertyList& arguments = {});

}  // namespace ormi
