/*
 * Converts text between UTF-16 and UTF-8 or Windows-1252, and trims, uppercases and searches
 * UTF-16. The conversions report no errors: malformed input becomes U+FFFD, and a character
 * without a Windows-1252 code becomes '?'. ASCII runs and searches take SSE2 blocks where the
 * compiler offers them, with scalar loops finishing the rest to the same result. FindText builds
 * on FindUnit, and uppercasing maps single units without a locale, so lengths stay the same.
 */
#include "platform/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ormi {
namespace {

// Windows-1252 codes 0x80-0x9F. The undefined codes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) keep their C1 control value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::u16string Utf16FromCp1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t{b});
  }
  return out;
}

std::string Cp1252FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char mapped = '?';
    // The table index gives the code back: U+20AC is entry 0 and becomes 0x80. U+0080 itself is in
    // no entry and stays '?'.
    for (int i = 0; i < 32; ++i) {
      if (kCp1252High[i] == c) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    out.push_back(mapped);
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  AppendUtf16FromUtf8(out, utf8);
  return out;
}

void AppendUtf16FromUtf8(std::u16string& out, std::string_view utf8) {
  const std::size_t n = utf8.size();
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  // Plain ASCII, the common case, is widened in one pass straight into place:
  // no byte gives more than one UTF-16 unit, so `n` units are room enough.
  const std::size_t base = out.size();
  out.resize(base + n);
  char16_t* ascii = out.data() + base;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time while all sixteen are ASCII.
  const __m128i zero = _mm_setzero_si128();
  for (; n - i >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8.data() + i));
    // A set top bit marks a non-ASCII byte; the loop below then takes the block byte by byte up to
    // it.
    if (_mm_movemask_epi8(bytes) != 0) break;
    // Interleaving with zero bytes makes little-endian 16-bit units, the low eight here and the
    // high eight next.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ascii + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ascii + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#endif
  for (; i < n && byte(i) < 0x80; ++i) ascii[i] = byte(i);
  // The unfilled units go, so that push_back below continues right behind the ASCII text.
  out.resize(base + i);
  if (i == n) return;
  while (i < n) {
    unsigned char b = byte(i);
    // These defaults stand when no branch fits: a stray byte, or one whose sequence is cut off,
    // gives one U+FFFD and decoding resumes at the next byte.
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < n && (byte(i + 1) & 0xC0) == 0x80) {
      // For "à", C3 A0: 3 << 6 is 0xC0, and with 0x20 that makes 0xE0.
      cp = ((b & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
      len = 2;
      // An overlong form such as C0 80 is replaced as a whole, since len is already 2.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < n && (byte(i + 1) & 0xC0) == 0x80 &&
               (byte(i + 2) & 0xC0) == 0x80) {
      cp = ((b & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
      len = 3;
      // Surrogate values are not characters in UTF-8; letting them through could form false pairs
      // in the output.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((b & 0xF8) == 0xF0 && i + 3 < n && (byte(i + 1) & 0xC0) == 0x80 &&
               (byte(i + 2) & 0xC0) == 0x80 && (byte(i + 3) & 0xC0) == 0x80) {
      cp = ((b & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) |
           (byte(i + 3) & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
      // 0x200, give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  std::string out(ascii, '\0');
  for (std::size_t k = 0; k < ascii; ++k) out[k] = static_cast<char>(text[k]);
  if (ascii == text.size()) return out;
  // Three bytes for each unit after the ASCII prefix is the most needed, as a surrogate pair takes
  // four for two units.
  out.reserve(text.size() + (text.size() - ascii) * 2);
  for (std::size_t i = ascii; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Only U+0020 is cut; tabs and line ends stay. Text of spaces alone gives an empty result.
std::u16string Trim(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return std::u16string(text.substr(begin, end - begin));
}

char16_t ToUpper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  // U+00F7 is the division sign, which sits among the letters but has no case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);  // à..þ
  if (c == 0xFF) return 0x178;                                                      // ÿ
  if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: pairs, with a few exceptions
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
    // In these ranges the capital is even, 0x101 to 0x100; in the others it is odd, 0x13A to
    // 0x139.
    bool odd_is_lower = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (odd_is_lower) return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    return (c & 1) ? c : static_cast<char16_t>(c - 1);  // 0x139..0x148, 0x179..0x17E
  }
  if (c == 0x192) return 0x191;                                                        // ƒ
  // U+03C2, the final sigma, stays, as 0x3A2 is no letter.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);  // α..ω
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);                // а..я
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);                // ѐ..џ
  return c;
}

std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = ToUpper(c);
  return out;
}

std::size_t FindUnit(std::u16string_view text, char16_t unit, std::size_t from) {
  if (from >= text.size()) return std::u16string_view::npos;
  const char16_t* const start = text.data();
  const char16_t* p = start + from;
  const char16_t* const end = start + text.size();
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi16(static_cast<short>(unit));
  for (; end - p >= 8; p += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, want)));
    // The mask has two bits per unit: a match in unit 3 sets bits 6 and 7, and 6 / 2 is 3.
    if (mask != 0) return static_cast<std::size_t>(p - start) + __builtin_ctz(mask) / 2;
  }
#endif
  for (; p < end; ++p) {
    if (*p == unit) return static_cast<std::size_t>(p - start);
  }
  return std::u16string_view::npos;
}

std::size_t FindText(std::u16string_view text, std::u16string_view what, std::size_t from) {
  if (what.empty()) return from <= text.size() ? from : std::u16string_view::npos;
  // The first test keeps the unsigned subtraction from wrapping.
  while (from < text.size() && text.size() - from >= what.size()) {
    const std::size_t at = FindUnit(text, what[0], from);
    if (at == std::u16string_view::npos || text.size() - at < what.size()) break;
    if (text.substr(at, what.size()) == what) return at;
    // The search moves on by one unit, not by what.size(), so overlapping starts count: "aab" in
    // "aaab" is found at 1.
    from = at + 1;
  }
  return std::u16string_view::npos;
}

}  // namespace ormi
