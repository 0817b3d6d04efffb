// ORMI's UTF-16 text and UNO's OUString hold the same code units; these two
// helpers move text across without conversion.
#pragma once

#include <rtl/ustring.hxx>
#include <string>
#include <string_view>

namespace ormi {

inline rtl::OUString ToOUString(std::u16string_view text) {
  return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.data()),
                       static_cast<sal_Int32>(text.size()));
}

inline std::u16string FromOUString(const rtl::OUString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.getStr()),
                        static_cast<std::size_t>(text.getLength()));
}

}  // namespace ormi
