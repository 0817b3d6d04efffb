// Turning a variable's value into document text by its type letter.
#pragma once

#include <string>
#include <string_view>

#include "job/variable_table.h"

namespace ormi {

// M: grouped, no decimals; D: grouped, two decimals; N: plain number;
// C: the value as stored; any other type: empty. `negate` turns the number of
// M, D and N values around.
std::u16string RenderValue(const Variable& entry, bool negate);

// The same for a reference as written: a final '-' in the name negates.
std::u16string RenderValue(const Variable& entry, std::u16string_view written_name);

}  // namespace ormi
