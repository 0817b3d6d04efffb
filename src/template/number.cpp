/*
 * Turns job-file number text into exact decimal digits, and those digits back into text.
 * ParseConventionNumber collects the digits and lets Normalise fix their scale; FormatGrouped and
 * FormatPlain then round by cutting the digit string and calling Increment, so no binary fraction
 * enters. ReadNumber is a separate path that reads '.' as the decimal sign and ends in a double,
 * sharing only the digit and exponent readers. Text without a number gives zero, not an error, and
 * no state is kept between calls.
 */
#include "template/number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ormi {
namespace {

// Exponents written in a value saturate here: far beyond any number a job file
// means, and small enough that every formatted text stays of reasonable size.
constexpr long long kExponentLimit = 9999;

// Accepts ASCII digits only, which is what lets the readers narrow a matched character to char
// without loss.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Drops leading and trailing zeros, keeping value = 0.digits * 10^exponent.
Decimal Normalise(bool negative, std::string digits, long long exponent) {
  // Each leading zero dropped moves the point one place: "0050" with exponent 1 becomes "5" with
  // exponent -1, which is 0,05. Trailing zeros leave the exponent alone because the point stands
  // left of the digits.
  std::size_t first = digits.find_first_not_of('0');
  // No non-zero digit: the default Decimal also drops the sign, so "-0,00" is plain zero.
  if (first == std::string::npos) return Decimal{};
  exponent -= static_cast<long long>(first);
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  Decimal d;
  d.negative = negative;
  d.digits = std::move(digits);
  d.exponent = static_cast<int>(exponent);
  return d;
}

// Adds one to a string of decimal digits; "999" becomes "1000".
void Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Reached when every digit was 9, and also for an empty string, which becomes "1"; FormatGrouped
  // relies on that to round 0,5 to 1.
  digits.insert(digits.begin(), '1');
}

// Reads an exponent part ('E' or 'e', a sign, digits) at `i`; moves `i` past
// it only when digits follow.
long long ReadExponent(std::u16string_view text, std::size_t& i) {
  if (i >= text.size() || (text[i] != u'E' && text[i] != u'e')) return 0;
  std::size_t j = i + 1;
  bool negative = false;
  if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) negative = text[j++] == u'-';
  // "2E" and "2E-" end here with `i` still on the 'E', so the letter counts as trailing text.
  if (j >= text.size() || !IsDigit(text[j])) return 0;
  long long value = 0;
  for (; j < text.size() && IsDigit(text[j]); ++j) {
    // Clamping at every step keeps the product below 100000, so a digit run of any length is
    // consumed without overflow.
    value = std::min(kExponentLimit, value * 10 + (text[j] - u'0'));
  }
  i = j;
  return negative ? -value : value;
}

std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

Decimal ParseConventionNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

  std::string integer;
  std::string fraction;
  // A '.' groups digits only between two digits; anywhere else it ends the number.
  while (i < text.size()) {
    if (IsDigit(text[i])) {
      integer.push_back(static_cast<char>(text[i++]));
    } else if (text[i] == u'.' && !integer.empty() && i + 1 < text.size() && IsDigit(text[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  if (i + 1 < text.size() && text[i] == u',' && IsDigit(text[i + 1])) {
    ++i;
    while (i < text.size() && IsDigit(text[i])) fraction.push_back(static_cast<char>(text[i++]));
  } else if (i < text.size() && text[i] == u',' && !integer.empty()) {
    // The comma must be consumed because an exponent may still follow: "5,E3" is 5000.
    ++i;  // "5," is 5
  }
  if (integer.empty() && fraction.empty()) return Decimal{};

  long long exponent = ReadExponent(text, i);
  // The point starts after the integer digits: "1.234,565" gives digits "1234565" and exponent 4,
  // that is 0,1234565 * 10^4.
  long long point = static_cast<long long>(integer.size());
  return Normalise(negative, integer + fraction, point + exponent);
}

// `decimals` must not be negative, as it is cast to an unsigned size below.
std::u16string FormatGrouped(const Decimal& value, int decimals) {
  // The value in units of 10^-decimals, rounded halves away from zero.
  std::string units;
  // Number of leading digits that survive: 1234,565 with two decimals keeps 4 + 2 = 6, giving
  // "123456", and the following 5 raises it to "123457". A negative count means less than a tenth
  // of the last unit, hence zero.
  long long keep = static_cast<long long>(value.exponent) + decimals;
  if (!value.IsZero() && keep >= 0) {
    const std::string& d = value.digits;
    std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(keep), d.size());
    units = d.substr(0, taken);
    units.append(static_cast<std::size_t>(keep) - taken, '0');
    // One digit decides, since the digits are exact; the sign plays no part, which makes halves go
    // away from zero.
    if (static_cast<std::size_t>(keep) < d.size() && d[static_cast<std::size_t>(keep)] >= '5') {
      Increment(units);
    }
    std::size_t first = units.find_first_not_of('0');
    units.erase(0, first == std::string::npos ? units.size() : first);
  }
  // Decided after rounding, so -0,004 with two decimals prints "0,00" without a sign.
  const bool negative = value.negative && !units.empty();
  // Guarantees one digit before the comma: "1" with two decimals becomes "001" and prints as 0,01.
  if (units.size() < static_cast<std::size_t>(decimals) + 1) {
    units.insert(0, static_cast<std::size_t>(decimals) + 1 - units.size(), '0');
  }
  const std::size_t integer_digits = units.size() - static_cast<std::size_t>(decimals);

  std::u16string out;
  if (negative) out.push_back(u'-');
  for (std::size_t k = 0; k < integer_digits; ++k) {
    if (k > 0 && (integer_digits - k) % 3 == 0) out.push_back(u'.');
    out.push_back(static_cast<char16_t>(units[k]));
  }
  if (decimals > 0) {
    out.push_back(u',');
    out += Widen(units.substr(integer_digits));
  }
  return out;
}

std::u16string FormatPlain(const Decimal& value) {
  if (value.IsZero()) return u"0";
  constexpr std::size_t kSignificant = 15;
  std::string d = value.digits;
  long long exponent = value.exponent;
  if (d.size() > kSignificant) {
    // Must be read before the resize discards the sixteenth digit.
    const bool up = d[kSignificant] >= '5';
    d.resize(kSignificant);
    if (up) {
      Increment(d);
      if (d.size() > kSignificant) {  // 999...9 carried into a new digit
        d.resize(kSignificant);
        ++exponent;
      }
    }
    // Rounding can expose zeros at the end; at least one non-zero digit always remains to stop the
    // search.
    d.erase(d.find_last_not_of('0') + 1);
  }

  std::u16string out;
  if (value.negative) out.push_back(u'-');
  const long long scientific = exponent - 1;  // d[0] stands for 10^scientific
  // Tested on the rounded exponent. Plain form covers 0,0001 up to fifteen integer digits.
  if (scientific > -5 && scientific < static_cast<long long>(kSignificant)) {
    const long long size = static_cast<long long>(d.size());
    if (exponent <= 0) {
      out += u"0,";
      // 0,0001 has exponent -3, so three zeros precede its digit.
      out.append(static_cast<std::size_t>(-exponent), u'0');
      out += Widen(d);
    } else if (exponent >= size) {
      out += Widen(d);
      out.append(static_cast<std::size_t>(exponent - size), u'0');
    } else {
      out += Widen(d.substr(0, static_cast<std::size_t>(exponent)));
      out.push_back(u',');
      out += Widen(d.substr(static_cast<std::size_t>(exponent)));
    }
    return out;
  }
  // Too large or too small for the plain form: one digit, the decimals, and a
  // signed exponent of at least two digits, as in 1,5E+20 and 1E-05.
  out.push_back(static_cast<char16_t>(d[0]));
  if (d.size() > 1) {
    out.push_back(u',');
    out += Widen(d.substr(1));
  }
  out.push_back(u'E');
  out.push_back(scientific < 0 ? u'-' : u'+');
  std::string digits = std::to_string(scientific < 0 ? -scientific : scientific);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  out += Widen(digits);
  return out;
}

double ReadNumber(std::u16string_view text) {
  std::u16string s;
  s.reserve(text.size());
  for (char16_t c : text) {
    // Blanks go even from inside the number, so " - 1 2 . 5" reads as -12.5.
    if (c != u' ' && c != u'\t' && c != u'\n') s.push_back(c);
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  std::string integer;
  std::string fraction;
  while (i < s.size() && IsDigit(s[i])) integer.push_back(static_cast<char>(s[i++]));
  if (i < s.size() && s[i] == u'.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) fraction.push_back(static_cast<char>(s[i++]));
  }
  if (integer.empty() && fraction.empty()) return 0.0;
  const long long exponent = ReadExponent(s, i);

  // Rebuilt in one fixed shape for std::from_chars, which ignores the locale and expects '.' as
  // the decimal sign.
  std::string number = (integer.empty() ? std::string("0") : integer) + "." + fraction + "e" +
                       std::to_string(exponent);
  double result = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), result);
  (void)end;
  // from_chars reports overflow and underflow with the same code and leaves `result` untouched, so
  // the size is estimated from the exponent plus the integer digits: 1e400 gives 401 and infinity,
  // 1e-400 gives -399 and zero.
  if (ec == std::errc::result_out_of_range) {
    std::size_t first = integer.find_first_not_of('0');
    long long magnitude =
        exponent +
        (first == std::string::npos ? 0 : static_cast<long long>(integer.size() - first));
    result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -result : result;
}

}  // namespace ormi
