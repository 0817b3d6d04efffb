// Printing a document on the office's current printer and waiting for the
// print job's outcome.
#pragma once

#include <com/sun/star/lang/XComponent.hpp>

namespace ormi {

// Prints the whole document and waits until the job is done. False when no
// printer is set up, the office fails the call, or the print job reports that
// it was aborted or failed.
bool PrintDocument(const css::uno::Reference<css::lang::XComponent>& document);

}  // namespace ormi
