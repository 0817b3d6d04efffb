// Test support: how GoogleTest shows ORMI's UTF-16 text in a failure message,
// as the text it is (u"Città €", not u"Citt\xE0 \x20AC"), with quotes,
// backslashes and control characters escaped and a lone surrogate shown by its
// code. Every test source is compiled with this header included first
// (cmake/OrmiLayers.cmake), so that all of them print text the same way.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace ormi {

inline void PrintTo(std::u16string_view text, std::ostream* os) {
  std::string out = "u\"";
  auto hex = [&](unsigned value) {
    char code[12];
    std::snprintf(code, sizeof code, "\\x%X", value);
    out += code;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      hex(static_cast<unsigned>(c));
      continue;
    }
    switch (c) {
      case u'"':
        out += "\\\"";
        continue;
      case u'\\':
        out += "\\\\";
        continue;
      case u'\r':
        out += "\\r";
        continue;
      case u'\n':
        out += "\\n";
        continue;
      case u'\t':
        out += "\\t";
        continue;
      case u'\a':
        out += "\\a";
        continue;
      case u'\v':
        out += "\\v";
        continue;
      case u'\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      hex(static_cast<unsigned>(c));
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  *os << out << '"';
}

}  // namespace ormi

// GoogleTest prints a std::u16string through an overload of its own that an
// overload of ours could only make ambiguous; its printer class, specialized
// here, is what every failure message, container and matcher goes through.
namespace testing::internal {

template <>
class UniversalPrinter<std::u16string> {
 public:
  static void Print(const std::u16string& text, std::ostream* os) { ormi::PrintTo(text, os); }
};

template <>
class UniversalPrinter<std::u16string_view> {
 public:
  static void Print(std::u16string_view text, std::ostream* os) { ormi::PrintTo(text, os); }
};

}  // namespace testing::internal
