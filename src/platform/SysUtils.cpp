#include "platform/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/Exceptions.h"

namespace platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void ThrowNotInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' n'est pas une valeur entière correcte");
}

[[noreturn]] void ThrowNotFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' n'est pas une valeur en virgule flottante correcte");
}

// The hexadecimal form: the prefix has been removed; at least one digit, at most 32 bits of
// value however many leading zeros precede it.
std::optional<std::int32_t> HexValue(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> DecimalValue(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The length in bytes of the character that starts at text[i].
std::size_t Utf8CharSize(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t announced = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t size = 1;
  while (size < announced && i + size < text.size() && (static_cast<unsigned char>(text[i + size]) & 0xC0) == 0x80) {
    ++size;
  }
  return size;
}

// The byte offset of character n, or the text's size when it has no more characters.
std::size_t Utf8Offset(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (; n > 0 && i < text.size(); --n) i += Utf8CharSize(text, i);
  return i;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); i += Utf8CharSize(text, i)) ++length;
  return length;
}

std::string_view Utf8Copy(std::string_view text, std::size_t first, std::size_t count) {
  const std::size_t begin = Utf8Offset(text, first);
  const std::string_view rest = text.substr(begin);
  return rest.substr(0, Utf8Offset(rest, count));
}

std::int32_t StrToInt(std::string_view text) {
  std::optional<std::int32_t> value;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    value = HexValue(text.substr(2));
  } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    value = HexValue(text.substr(1));
  } else {
    value = DecimalValue(text);
  }
  if (!value) ThrowNotInteger(text);
  return *value;
}

double StrToFloat(std::string_view text, std::string_view decimalSeparator) {
  std::size_t i = SkipBlanks(text, 0);
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;

  const std::size_t intBegin = i;
  i = SkipDigits(text, i);
  const std::string_view intDigits = text.substr(intBegin, i - intBegin);
  bool hasSeparator = false;
  std::string_view fracDigits;
  if (!decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
    hasSeparator = true;
    i += decimalSeparator.size();
    const std::size_t fracBegin = i;
    i = SkipDigits(text, i);
    fracDigits = text.substr(fracBegin, i - fracBegin);
  }
  if (intDigits.empty() && !hasSeparator) ThrowNotFloat(text);

  // The exponent saturates far beyond any double's range, so a long run of exponent digits
  // cannot wrap around into a plausible value.
  constexpr std::int64_t kExponentCap = 1'000'000'000;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    const bool negativeExponent = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
    }
    if (negativeExponent) exponent = -exponent;
  }
  i = SkipBlanks(text, i);
  if (i != text.size()) ThrowNotFloat(text);

  // The value is the integer made of all the mantissa digits times a power of ten. Writing it
  // out again with "." and without leading zeros lets from_chars round it correctly, whatever
  // the locale and however the user spelled it.
  std::string digits;
  digits.reserve(intDigits.size() + fracDigits.size());
  digits.append(intDigits).append(fracDigits);
  digits.erase(0, digits.find_first_not_of('0'));
  if (digits.empty()) return negative ? -0.0 : 0.0;
  exponent -= static_cast<std::int64_t>(fracDigits.size());

  const std::string normalised = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too small to tell from zero is zero; too large for a double is not a number we can hold.
    const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
    if (magnitude > 0) ThrowNotFloat(text);
    return negative ? -0.0 : 0.0;
  }
  if (error != std::errc() || end != normalised.data() + normalised.size()) ThrowNotFloat(text);
  return value;
}

std::optional<std::int64_t> RoundTimesTen(double x, Ties ties) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0) return 0;

  // |x| = mantissa × 2^exponent with an integer mantissa below 2^53, so mantissa × 10 stays
  // below 2^57 and the whole product is exact in 64-bit integers.
  int binaryExponent = 0;
  const double fraction = std::frexp(std::fabs(x), &binaryExponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int exponent = binaryExponent - 53;
  const std::uint64_t product = mantissa * 10;

  std::uint64_t magnitude = 0;
  if (exponent >= 0) {
    if (exponent >= 64 || product > (std::numeric_limits<std::uint64_t>::max() >> exponent)) return std::nullopt;
    magnitude = product << exponent;
  } else if (-exponent < 64) {
    const int shift = -exponent;
    magnitude = product >> shift;
    const std::uint64_t remainder = product & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const bool roundUp =
        remainder > half || (remainder == half && (ties == Ties::AwayFromZero || (magnitude & 1) != 0));
    if (roundUp) ++magnitude;
  }
  // A shift of 64 or more leaves a product below 2^57 far under one half: the result is 0.

  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
  if (x < 0) {
    if (magnitude > kMaxPositive + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > kMaxPositive) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::string FormatOneDecimal(double x, std::string_view decimalSeparator) {
  if (!std::isfinite(x)) return Format("%3.1f", x);
  // Like printf, a negative value keeps its sign even when it rounds to zero.
  const std::string sign = std::signbit(x) ? "-" : "";
  // An integer digit, the separator and the decimal digit already fill the minimum width of 3,
  // so no padding is ever needed.
  if (const auto tenths = RoundTimesTen(x, Ties::AwayFromZero)) {
    const std::uint64_t magnitude = *tenths < 0 ? 0 - static_cast<std::uint64_t>(*tenths) : *tenths;
    return sign + std::to_string(magnitude / 10) + std::string(decimalSeparator) + std::to_string(magnitude % 10);
  }
  // Beyond 64 bits a double is an integer, so printing it needs no rounding and the decimal is 0.
  // (printf rather than to_chars: the latter's tables would weigh more than the rest of the exe.)
  return sign + Format("%.0f", std::fabs(x)) + std::string(decimalSeparator) + "0";
}

}  // namespace platform
