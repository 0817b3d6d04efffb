#include <clocale>
#include <cstring>

#include "platform/clock.h"
#include "platform/text.h"

namespace ormi {

std::u16string FormatGeneralDateTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // The locale of the user's environment decides the date and time formats.
  static const bool locale_set = std::setlocale(LC_TIME, "") != nullptr;
  (void)locale_set;
  const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  char buffer[128];
  std::size_t n = std::strftime(buffer, sizeof buffer, midnight ? "%x" : "%x %X", &local);
  // strftime writes in the locale's encoding; UTF-8 locales are the norm here.
  return Utf16FromUtf8(std::string_view(buffer, n));
}

}  // namespace ormi
