#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "platform/Exceptions.h"

namespace {

using platform::FormatOneDecimal;
using platform::RoundTimesTen;
using platform::StrToFloat;
using platform::StrToInt;
using platform::Ties;
using platform::Utf8Copy;
using platform::Utf8Length;

template <typename F>
std::string ConvertErrorOf(F&& call) {
  try {
    call();
  } catch (const platform::EConvertError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST(StrToInt, AcceptsDecimalAndPrefixedHexadecimal) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"$FF", 255},
      {"$ff", 255},
      {"x10", 16},
      {"X10", 16},
      {"0x1f", 31},
      {"0X1F", 31},
      {"$000000FF", 255},
      {"$00000000000000FF", 255},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", std::numeric_limits<std::int32_t>::min()},
      {"$FFFFFFFF", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
  }
}

TEST(StrToInt, RejectsAnythingElseQuotingTheWholeText) {
  const char* const cases[] = {
      "",   "+",    "-",          "$",          "x",          "0x",   "0X",  "1 2", " 1", "1 ",
      "\t1", "-$1", "+$1",        "$-1",        "2147483648", "-2147483649", "99999999999999999999",
      "$100000000", "0x100000000", "$G",        "12a",  "1.0", "00x1", "0x$1", "1e3",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ConvertErrorOf([&] { StrToInt(text); }),
              std::string("'") + text + "' n'est pas une valeur entière correcte");
  }
}

TEST(StrToFloat, ReadsTheGrammarWithBlanksSignsAndOptionalParts) {
  const struct {
    const char* text;
    const char* separator;
    double value;
  } cases[] = {
      {"1500", ".", 1500},     {" 1500 ", ".", 1500},  {"+1500", ".", 1500},  {"-1500", ".", -1500},
      {".5", ".", 0.5},        {"5.", ".", 5},         {".", ".", 0},         {"-.", ".", 0},
      {"2e3", ".", 2000},      {"2E3", ".", 2000},     {"2e+3", ".", 2000},   {"2e-3", ".", 0.002},
      {"5e", ".", 5},          {"5e+", ".", 5},        {"5E-", ".", 5},       {".e5", ".", 0},
      {"1.5e1", ".", 15},      {"  -2.5E-1  ", ".", -0.25},
      {"1,5", ",", 1.5},       {",5", ",", 0.5},       {"1e0000000000000000000001", ".", 10},
      {"0e99999999999999999999", ".", 0},              {"000000000000000000000001.5", ".", 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToFloat(c.text, c.separator), c.value);
  }
}

// The value must be the double nearest the decimal number, however many digits it takes to
// decide, not the result of accumulating digits in floating point.
TEST(StrToFloat, RoundsCorrectlyToTheNearestDouble) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0.1", 0.1},
      {"50", 50.0},
      {"0.3", 0.3},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"9007199254740993", 9007199254740992.0},                // a tie, to the even neighbour
      {"9007199254740993.0000000000000001", 9007199254740994.0},  // just above the tie
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-400", 0.0},  // too small to tell from zero
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToFloat(c.text, "."), c.value);
  }
  EXPECT_TRUE(std::signbit(StrToFloat("-0", ".")));
}

TEST(StrToFloat, RejectsOtherTextsAndValuesBeyondADouble) {
  const struct {
    const char* text;
    const char* separator;
  } cases[] = {
      {"", "."},    {"   ", "."},  {"+", "."},     {"-", "."},    {"e5", "."},   {"+e5", "."},
      {"1.5", ","}, {"1,5", "."},  {"1 5", "."},   {"\t1", "."},  {"1\t", "."},  {"--1", "."},
      {"1..5", "."}, {"1.5.", "."}, {"1e5e", "."}, {"1e 5", "."}, {"0x10", "."}, {"inf", "."},
      {"nan", "."}, {"1e309", "."}, {"-1e309", "."}, {"1e99999999999999999999", "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConvertErrorOf([&] { StrToFloat(c.text, c.separator); }),
              std::string("'") + c.text + "' n'est pas une valeur en virgule flottante correcte");
  }
}

TEST(RoundTimesTen, RoundsTheExactProduct) {
  const struct {
    double x;
    std::int64_t toEven;
    std::int64_t awayFromZero;
  } cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {49 / 1000.0, 0, 0},
      {50 / 1000.0, 1, 1},    // the double lies above 0.05
      {150 / 1000.0, 1, 1},   // below 0.15, though 0.15 × 10 rounds to 1.5 in a double
      {250 / 1000.0, 2, 3},   // an exact half
      {350 / 1000.0, 3, 3},   // below 0.35, though 0.35 × 10 is 3.5 in a double
      {450 / 1000.0, 5, 5},   // above 0.45
      {750 / 1000.0, 8, 8},   // an exact half with an odd lower neighbour
      {1.25, 12, 13},
      {-0.25, -2, -3},
      {-0.75, -8, -8},
      {-50 / 1000.0, -1, -1},
      {2.0, 20, 20},
      {std::numeric_limits<double>::denorm_min(), 0, 0},
      {1e16, 100000000000000000, 100000000000000000},
      {576460752303423488.0, 5764607523034234880, 5764607523034234880},  // 2^59
      {922337203685477504.0, 9223372036854775040, 9223372036854775040},  // the last that fits
      {-922337203685477504.0, -9223372036854775040, -9223372036854775040},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RoundTimesTen(c.x, Ties::ToEven), c.toEven);
    EXPECT_EQ(RoundTimesTen(c.x, Ties::AwayFromZero), c.awayFromZero);
  }
}

TEST(RoundTimesTen, IsEmptyBeyond64BitsAndForNonFiniteValues) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double cases[] = {
      922337203685477632.0, -922337203685477632.0,  // the next doubles after the last that fit
      1e300, -1e300, std::numeric_limits<double>::max(), kInfinity, -kInfinity,
      std::numeric_limits<double>::quiet_NaN(),
  };
  for (const double x : cases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(RoundTimesTen(x, Ties::ToEven), std::nullopt);
    EXPECT_EQ(RoundTimesTen(x, Ties::AwayFromZero), std::nullopt);
  }
}

TEST(FormatOneDecimal, RoundsHalvesAwayFromZeroOnTheExactValue) {
  const struct {
    double x;
    const char* separator;
    const char* text;
  } cases[] = {
      {0.0, ".", "0.0"},
      {2.0, ".", "2.0"},
      {1.5, ".", "1.5"},
      {1.25, ".", "1.3"},   // an exact half: away from zero, where printf would give 1.2
      {0.25, ".", "0.3"},
      {-1.25, ".", "-1.3"},
      {-1.5, ".", "-1.5"},
      {0.15, ".", "0.1"},   // the double lies below 0.15
      {0.35, ".", "0.3"},   // below 0.35, though 0.35 × 10 is 3.5 in a double
      {0.05, ".", "0.1"},   // above 0.05
      {0.95, ".", "0.9"},
      {9.96, ".", "10.0"},
      {123.45, ".", "123.5"},
      {-0.04, ".", "-0.0"},  // the sign stays, as with printf
      {1.5, ",", "1,5"},
      {2.0, ",", "2,0"},
      {1e20, ".", "100000000000000000000.0"},
      {-1e20, ",", "-100000000000000000000,0"},
      {1e23, ".", "99999999999999991611392.0"},  // every digit of the double, not the shortest form
      {1180591620717411303424.0, ".", "1180591620717411303424.0"},  // 2^70
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(FormatOneDecimal(c.x, c.separator), c.text);
  }
}

// Away from exact halves, which only values ending in .25 or .75 can be, the C library's "%3.1f"
// rounds the exact binary value too, and must agree digit for digit.
TEST(FormatOneDecimal, AgreesWithTheCLibraryAwayFromExactHalves) {
  for (int i = -30000; i <= 30000; ++i) {
    for (const double x : {i / 1000.0, i * 0.37, i * 1234.5678901}) {
      const double quarters = x * 4;
      if (quarters == std::floor(quarters) && std::fmod(quarters, 2) != 0) continue;
      char expected[64];
      std::snprintf(expected, sizeof expected, "%3.1f", x);
      ASSERT_EQ(FormatOneDecimal(x, "."), expected) << x;
    }
  }
}

// Characters of one to four bytes, and bytes that fit no character, which count one each.
TEST(Utf8, CountsAndCutsWholeCharacters) {
  const struct {
    std::string_view text;
    std::size_t length;
    std::size_t first;
    std::size_t count;
    std::string_view copy;
  } cases[] = {
      {"", 0, 0, 3, ""},
      {"#FF8000", 7, 1, 255, "FF8000"},
      {"é#123456", 8, 1, 255, "#123456"},
      {"aé€😀b", 5, 1, 3, "é€😀"},
      {"aé€😀b", 5, 4, 9, "b"},
      {"aé€😀b", 5, 5, 1, ""},
      {"aé€😀b", 5, 9, 1, ""},
      {"aé€😀b", 5, 0, 0, ""},
      {"\x80\xBF" "a", 3, 1, 1, "\xBF"},        // stray continuation bytes
      {"\xC3" "a\xE2\x82", 3, 1, 2, "a\xE2\x82"},  // leads cut short, the second by the end
      {"\xF8\x80\xFF", 3, 0, 2, "\xF8\x80"},     // bytes that lead nothing
      {"\xF0\x9F\x98\x80\x80", 2, 1, 1, "\x80"}, // a fifth byte is not part of the fourth's character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Utf8Length(c.text), c.length);
    EXPECT_EQ(Utf8Copy(c.text, c.first, c.count), c.copy);
  }
}

}  // namespace
