// Local date and time as the log writes them.
#pragma once

#include <ctime>
#include <string>

namespace ormi {

// The local date and time in the system's general format, taken from the
// locale: the short date, one blank and the long time; at exactly midnight
// only the date.
std::u16string FormatGeneralDateTime(std::time_t when);

}  // namespace ormi
