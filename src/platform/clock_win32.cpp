#include <windows.h>

#include "platform/clock.h"

namespace ormi {
namespace {

// Seconds from 1601-01-01 (FILETIME's start) to 1970-01-01 (time_t's).
constexpr ULONGLONG kUnixEpochSeconds = 11644473600ULL;

std::u16string FromWide(const wchar_t* text, int length) {
  // wchar_t is UTF-16 on Windows.
  return length > 1 ? std::u16string(reinterpret_cast<const char16_t*>(text), length - 1)
                    : std::u16string();
}

}  // namespace

std::u16string FormatGeneralDateTime(std::time_t when) {
  ULARGE_INTEGER ticks;
  ticks.QuadPart = (static_cast<ULONGLONG>(when) + kUnixEpochSeconds) * 10000000ULL;
  FILETIME utc_file{ticks.LowPart, ticks.HighPart};
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&utc_file, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return {};
  }
  // The user's own date and time formats, as the regional settings give them.
  wchar_t date[128], time[128];
  const int date_length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr,
                                          date, 128, nullptr);
  std::u16string text = FromWide(date, date_length);
  if (local.wHour == 0 && local.wMinute == 0 && local.wSecond == 0) return text;
  const int time_length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &local, nullptr, time, 128);
  text += u' ';
  text += FromWide(time, time_length);
  return text;
}

}  // namespace ormi
