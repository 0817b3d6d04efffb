// A document file loaded hidden in a private headless office started for it,
// for what the office does with a file on ORMI's behalf (printing it,
// exporting it as PDF). The office is ended before the call returns.
#pragma once

#include <com/sun/star/lang/XComponent.hpp>
#include <functional>
#include <string>

namespace ormi {

using OfficeRendering = std::function<bool(const css::uno::Reference<css::lang::XComponent>&)>;

// Starts the office, loads `path`, calls `render` on the loaded document and
// closes it. The result of `render`; false when no office starts, the file
// does not load, or the office throws.
bool RenderFileWithOffice(const std::u16string& path, const OfficeRendering& render);

}  // namespace ormi
