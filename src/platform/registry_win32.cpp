/*
 * Reads one registry value into a fixed buffer and turns its bytes into text according to the
 * type, closing the key before any result is examined.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/registry.h"

namespace ormi {

std::u16string QueryRegistryValue(RegistryRoot root, const std::string& sub_key,
                                  const std::string& value_name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                    sub_key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return {};
  }
  unsigned char buffer[1024] = {};
  DWORD size = sizeof buffer;
  DWORD type = 0;
  const LONG status = RegQueryValueExA(key, value_name.c_str(), nullptr, &type, buffer, &size);
  RegCloseKey(key);
  // A value larger than the buffer fails with ERROR_MORE_DATA and so ends here, never cut short.
  if (status != ERROR_SUCCESS) return {};
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  if (type == REG_SZ) {
    if (bytes.empty()) return {};
    // The first call only measures; the second converts into a string of that length.
    const int length =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        length);
    return std::u16string(text.begin(), text.end());
  }
  if (type == REG_DWORD) {
    std::u16string text = u"&h";
    // The number 1 is stored as 01 00 00 00; without its last byte, read backwards, it gives "0",
    // "0", "1".
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
      // Room for two hexadecimal digits and the final zero.
      char digits[3];
      std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned char>(*byte));
      for (const char* digit = digits; *digit != '\0'; ++digit)
        text += static_cast<char16_t>(*digit);
    }
    return text;
  }
  return {};
}

}  // namespace ormi
