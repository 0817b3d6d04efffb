// A document loaded in the run's office, as the office hands it out: loading
// it by URL without any dialog, and closing it. The office owns the document
// until it is closed. Calls throw the office's exceptions to the caller.
#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <string>

#include "office/uno_dispatch.h"

namespace ormi {

// Loads `url` in a new frame; throws when the office cannot load it. The
// office's questions are answered as uno_interaction.h says.
css::uno::Reference<css::lang::XComponent> LoadComponent(
    const css::uno::Reference<css::frame::XDesktop2>& desktop, const std::u16string& url,
    const PropertyList& arguments);

// Loads `url` into `frame`, an empty frame of the office, in place of a new
// one; otherwise as LoadComponent().
css::uno::Reference<css::lang::XComponent> LoadComponentIntoFrame(
    const css::uno::Reference<css::frame::XFrame>& frame, const std::u16string& url,
    const PropertyList& arguments);

// Closes the document, giving up ownership to the office.
void CloseComponent(const css::uno::Reference<css::lang::XComponent>& component,
                    bool deliver_ownership);

}  // namespace ormi
