/*
 * Checks the number readers and formatters with tables of input and expected output, tracing each
 * row's text so that a failure names its case. The formatter tests build their Decimal with
 * ParseConventionNumber, so a change in the parser can fail them too. ReadNumber is tested
 * directly on text, since it shares no Decimal with the rest.
 */
#include "template/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/text.h"

namespace ormi {
namespace {

std::string Narrow(const std::u16string& s) { return Utf8FromUtf16(s); }

TEST(ParseConventionNumberTest, ReadsTheLongestLeadingNumber) {
  struct {
    std::u16string text;
    bool negative;
    std::string digits;
    // Counted from the left of the first significant digit, so "5," expects 1, ",5" expects 0 and
    // "+0,050" expects -1.
    int exponent;
  } cases[] = {
      {u"1234,565", false, "1234565", 4},
      {u"1.234,565", false, "1234565", 4},
      {u"  -1.500", true, "15", 4},
      {u"+0,050", false, "5", -1},
      {u",5", false, "5", 0},
      {u"-,5", true, "5", 0},
      {u"5,", false, "5", 1},
      {u"1,5E3", false, "15", 4},
      {u"1,5e-3", false, "15", -2},
      {u"2E", false, "2", 1},       // no exponent digits: the "E" is not read
      {u"12abc", false, "12", 2},   // stops at the first other character
      {u"12.", false, "12", 2},     // a '.' not between digits ends the number
      {u"1,2,3", false, "12", 1},   // one decimal part only
      {u"1.2.3", false, "123", 3},  // grouping is not checked for sizes of three
      {u"0007", false, "7", 1},
      {u"", false, "", 0},
      {u"abc", false, "", 0},
      {u"-", false, "", 0},
      {u"-0,00", false, "", 0},
      {u".5", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    Decimal d = ParseConventionNumber(c.text);
    EXPECT_EQ(d.negative, c.negative);
    EXPECT_EQ(d.digits, c.digits);
    // Zero has no meaningful exponent, so it is compared only when digits are expected; the sign
    // is checked in every row, which pins "-" and "-0,00" as not negative.
    if (!c.digits.empty()) {
      EXPECT_EQ(d.exponent, c.exponent);
    }
  }
}

TEST(ParseConventionNumberTest, HugeExponentsSaturate) {
  Decimal d = ParseConventionNumber(u"1E99999999999999999999");
  EXPECT_EQ(d.digits, "1");
  // The written exponent stops at 9999 and the single integer digit adds one.
  EXPECT_EQ(d.exponent, 10000);
  EXPECT_TRUE(ParseConventionNumber(u"1E-99999999999").digits == "1");
  // The exponent here is -9998, so adding two decimals still leaves a negative digit count and the
  // formatter yields zero without padding thousands of places.
  EXPECT_EQ(FormatGrouped(ParseConventionNumber(u"1E-99999999999"), 2), u"0,00");
}

// Rows sit on both sides of a half and on carries. 999,995 keeps "99999", which the next 5 turns
// into "100000", so the text gains a digit and a group separator. The small negative rows check
// that a result rounded to zero loses its sign.
TEST(FormatGroupedTest, RoundsHalvesAwayFromZeroExactly) {
  struct {
    std::u16string value;
    int decimals;
    std::u16string expected;
  } cases[] = {
      {u"1234,565", 2, u"1.234,57"},
      {u"1234,564", 2, u"1.234,56"},
      {u"-1234,565", 2, u"-1.234,57"},
      {u"1234,567", 2, u"1.234,57"},
      {u"1234,5", 2, u"1.234,50"},
      {u"0,5", 2, u"0,50"},
      {u"0,005", 2, u"0,01"},
      {u"0,0049", 2, u"0,00"},
      {u"-0,004", 2, u"0,00"},
      {u"999,995", 2, u"1.000,00"},
      {u"2,5", 0, u"3"},
      {u"-2,5", 0, u"-3"},
      {u"1234,5", 0, u"1.235"},
      {u"-1234,5", 0, u"-1.235"},
      {u"1234,49", 0, u"1.234"},
      {u"0,4", 0, u"0"},
      {u"-0,4", 0, u"0"},
      {u"0,5", 0, u"1"},
      {u"0,05", 0, u"0"},
      {u"999999,5", 0, u"1.000.000"},
      {u"123456789012345", 0, u"123.456.789.012.345"},
      {u"12345678901234,5", 0, u"12.345.678.901.235"},
      {u"1234567890123,45", 2, u"1.234.567.890.123,45"},
      {u"0,000000000000015", 0, u"0"},
      {u"1,5E3", 0, u"1.500"},
      {u"", 0, u"0"},
      {u"", 2, u"0,00"},
      {u"100", 0, u"100"},
      {u"1000", 0, u"1.000"},
  };
  for (const auto& c : cases) {
    // The decimals belong in the trace because the same value, such as 1234,5, appears with
    // different counts.
    SCOPED_TRACE(Narrow(c.value) + " / " + std::to_string(c.decimals));
    EXPECT_EQ(FormatGrouped(ParseConventionNumber(c.value), c.decimals), c.expected);
  }
}

// Covers the fifteen-digit cut and both edges of the plain form. 9,9999999999999999 carries to "1"
// with exponent 2 and prints "10"; 999999999999999,9 carries past fifteen integer digits, so it
// must switch to 1E+15 although its unrounded value would still fit the plain form.
TEST(FormatPlainTest, NoGroupingNoTrailingZerosFifteenDigits) {
  struct {
    std::u16string value;
    std::u16string expected;
  } cases[] = {
      {u"1234,50", u"1234,5"},
      {u"1.234,50", u"1234,5"},
      {u"-1234,5", u"-1234,5"},
      {u"5,0", u"5"},
      {u"0,25", u"0,25"},
      {u"0", u"0"},
      {u"-0", u"0"},
      {u"", u"0"},
      {u"1000000", u"1000000"},
      {u"123456789012345", u"123456789012345"},
      {u"0,123456789012345678", u"0,123456789012346"},
      {u"12345,67890123456789", u"12345,6789012346"},
      {u"9,9999999999999999", u"10"},
      {u"0,0001", u"0,0001"},
      // Beyond the plain form: one digit, decimals, a signed exponent.
      {u"1234567890123456", u"1,23456789012346E+15"},
      {u"1000000000000000", u"1E+15"},
      {u"999999999999999,9", u"1E+15"},
      {u"-150000000000000000000", u"-1,5E+20"},
      {u"0,00001", u"1E-05"},
      {u"0,0000123", u"1,23E-05"},
      {u"1E200", u"1E+200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.value));
    EXPECT_EQ(FormatPlain(ParseConventionNumber(c.value)), c.expected);
  }
}

// Here '.' is the decimal sign and never groups, so "1.234.5" stops at the second one and gives
// 1.234, where ParseConventionNumber would join the digits.
TEST(ReadNumberTest, ReadsLikeThePlatformsValue) {
  struct {
    std::u16string text;
    double expected;
  } cases[] = {
      {u"5", 5},       {u"5.0", 5},         {u" - 1 2 . 5", -12.5},
      {u"\t1\n2", 12}, {u"1.234.5", 1.234}, {u".5", 0.5},
      {u"-.5", -0.5},  {u"1e3", 1000},      {u"1E+3x", 1000},
      {u"2E", 2},      {u"2E-", 2},         {u"+7", 7},
      {u"", 0},        {u"abc", 0},         {u"1,5", 1},  // the caller turns ',' into '.' first
      {u"12abc", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    // Exact comparison works because from_chars returns the double nearest to the text, as the
    // literals in the table do.
    EXPECT_EQ(ReadNumber(c.text), c.expected);
  }
  // Values outside the range of double: too large keeps its sign on infinity, too small becomes
  // zero.
  EXPECT_EQ(ReadNumber(u"1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadNumber(u"-1e400"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadNumber(u"1e-400"), 0.0);
}

}  // namespace
}  // namespace ormi
