// The system's registry, where Windows keeps which programs are installed.
// Systems without one answer empty text.
#pragma once

#include <string>

namespace ormi {

enum class RegistryRoot { kLocalMachine, kCurrentUser };

// The value `value_name` of the key `sub_key` under `root`, read as the editor
// detection reads it: a REG_SZ value as its text (ANSI code page, a final zero
// byte dropped); a REG_DWORD value as "&h" and the hexadecimal digits of its
// bytes from the last to the first, each without leading zeros, after a last
// byte of zero was dropped as for text (1 gives "&h001"); any other type, a
// value over 1024 bytes, a missing value or key, empty text.
std::u16string QueryRegistryValue(RegistryRoot root, const std::string& sub_key,
                                  const std::string& value_name);

}  // namespace ormi
