// Questions the office would ask a user while it loads a document, answered
// without anyone: a locked document (by someone else, or left locked by an
// earlier session) opens read-only, so its store fails; anything else is
// cancelled. Headless and visible runs
// thus behave alike, and a visible run never waits on a dialog.
#pragma once

#include <com/sun/star/task/XInteractionHandler.hpp>

namespace ormi {

css::uno::Reference<css::task::XInteractionHandler> MakeNonInteractiveHandler();

}  // namespace ormi
