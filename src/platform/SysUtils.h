#pragma once
// Number and text conversion as the program's parsers and labels need it.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An optional "-" or "+" and decimal digits, from -2147483648 to 2147483647; or hexadecimal digits
// in either case after "$", "x", "X", "0x" or "0X", at most FFFFFFFF, read as signed 32 bits.
// Anything else raises EConvertError "'%s' n'est pas une valeur entière correcte".
std::int32_t StrToInt(std::string_view text);

// Optional blanks, an optional sign, digits, optionally `decimalSeparator` and digits, optionally
// "E"/"e", an optional sign and digits, optional blanks. Each run of digits may be empty, but not
// all of the mantissa ('.5', '5.', '5e' and a lone separator are numbers). Anything else, or a
// value outside the range of a double, raises EConvertError
// "'%s' n'est pas une valeur en virgule flottante correcte".
double StrToFloat(std::string_view text, std::string_view decimalSeparator);

// x × 10 rounded to an integer on the exact product, without rounding the product to a double
// first. Empty when the result does not fit 64 bits (or x is not finite).
enum class Ties { ToEven, AwayFromZero };
std::optional<std::int64_t> RoundTimesTen(double x, Ties ties);

// Format("%3.1f", x): one decimal, rounded half away from zero on the exact value, at least 3
// characters wide with blanks on the left, with the given decimal separator.
std::string FormatOneDecimal(double x, std::string_view decimalSeparator);

// Program text is UTF-8, and the limits it states count characters. A character is a lead byte
// and the continuation bytes it announces; a byte that fits no such sequence counts as one
// character, so every byte belongs to exactly one character and a cut never splits one.
std::size_t Utf8Length(std::string_view text);
// At most `count` characters from character `first` (from 0) on; empty past the end.
std::string_view Utf8Copy(std::string_view text, std::size_t first, std::size_t count);

// printf-style formatting for the program's own templates ("%3d", "%.2X", "%5d" ...).
template <typename... Args>
std::string Format(const char* templ, Args... args) {
  const int size = std::snprintf(nullptr, 0, templ, args...);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, templ, args...);
  return out;
}

}  // namespace platform

