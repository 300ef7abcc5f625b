// The countdown's two roundings against exact arithmetic on the double's decimal expansion:
// FormatOneDecimal rounds half away from zero to one decimal, CaptureThreshold rounds ten times
// the delay half to even (0 giving 40, and saturating at 32 bits).

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/Check.h"
#include "fuzz/Input.h"
#include "platform/SysUtils.h"
#include "sampler/Countdown.h"

namespace {

// The exact value of a finite double in decimal: every binary fraction has a finite one.
struct Decimal {
  bool Negative;
  std::string Whole;     // no leading zeros, "0" for none
  std::string Fraction;  // as many digits as it takes
};

// A natural number in base 10^9, least significant limb first.
using Natural = std::vector<std::uint64_t>;
constexpr std::uint64_t kLimb = 1'000'000'000;

void Multiply(Natural& n, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::uint64_t& limb : n) {
    const std::uint64_t product = limb * factor + carry;
    limb = product % kLimb;
    carry = product / kLimb;
  }
  while (carry != 0) n.push_back(carry % kLimb), carry /= kLimb;
}

std::string Digits(const Natural& n) {
  std::string out = std::to_string(n.back());
  for (auto limb = n.rbegin() + 1; limb != n.rend(); ++limb) {
    const std::string part = std::to_string(*limb);
    out += std::string(9 - part.size(), '0') + part;
  }
  return out;
}

Decimal Expand(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  int exponent = (biased == 0 ? 1 : biased) - 1075;  // |x| = significand × 2^exponent

  Natural n{significand % kLimb, significand / kLimb};
  // Powers of 2 and 5 are applied a word at a time: 2^29 and 5^13 are the largest below 2^31.
  for (; exponent >= 29; exponent -= 29) Multiply(n, std::uint64_t{1} << 29);
  for (; exponent > 0; --exponent) Multiply(n, 2);
  // significand / 2^k = significand × 5^k / 10^k.
  const auto scale = static_cast<std::size_t>(-exponent);
  std::size_t k = 0;
  for (; k + 13 <= scale; k += 13) Multiply(n, 1'220'703'125);
  for (; k < scale; ++k) Multiply(n, 5);
  while (n.size() > 1 && n.back() == 0) n.pop_back();
  std::string digits = Digits(n);
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  return {std::signbit(x), digits.substr(0, digits.size() - scale), digits.substr(digits.size() - scale)};
}

// Adds one to a string of decimal digits.
std::string Increment(std::string digits) {
  for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
    if (*d != '9') {
      ++*d;
      return digits;
    }
    *d = '0';
  }
  return "1" + digits;
}

std::string ExpectedOneDecimal(const Decimal& d, const std::string& separator) {
  const std::string fraction = d.Fraction + "00";
  std::string tenths = d.Whole + fraction[0];
  if (fraction[1] >= '5') tenths = Increment(tenths);
  // Like printf, a negative value keeps its sign even when it rounds to zero.
  return (d.Negative ? "-" : "") + tenths.substr(0, tenths.size() - 1) + separator + tenths.back();
}

int ExpectedThreshold(const Decimal& d) {
  const std::string fraction = d.Fraction + "0";
  std::string tens = d.Whole + fraction[0];
  const std::string rest = fraction.substr(1);
  const std::size_t nonZero = rest.find_first_not_of('0');
  if (nonZero != std::string::npos) {
    const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && !aboveHalf;
    const bool odd = (tens.back() - '0') % 2 == 1;
    if (aboveHalf || (half && odd)) tens = Increment(tens);
  }
  tens.erase(0, std::min(tens.find_first_not_of('0'), tens.size() - 1));
  const std::string limit = d.Negative ? "2147483648" : "2147483647";
  const bool beyond = tens.size() > limit.size() || (tens.size() == limit.size() && tens > limit);
  if (beyond) return d.Negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  const long long magnitude = std::stoll(tens);
  if (magnitude == 0) return 40;
  return static_cast<int>(d.Negative ? -magnitude : magnitude);
}

void CheckValue(double x) {
  if (!std::isfinite(x)) {
    platform::FormatOneDecimal(x, ".");
    CaptureThreshold(x);
    return;
  }
  const Decimal exact = Expand(x);
  const std::string context = platform::Format("%a (", x) + exact.Whole + "." + exact.Fraction.substr(0, 40) + "...)";
  for (const std::string separator : {".", ","}) {
    const std::string expected = ExpectedOneDecimal(exact, separator);
    const std::string formatted = platform::FormatOneDecimal(x, separator);
    FUZZ_CHECK(formatted == expected, context + " formatted " + fuzz::Quote(formatted) + ", expected " + expected);
  }
  const int threshold = CaptureThreshold(x);
  const int expected = ExpectedThreshold(exact);
  FUZZ_CHECK(threshold == expected,
             context + " gave threshold " + std::to_string(threshold) + ", expected " + std::to_string(expected));
}

}  // namespace

// The input is a double's bits; its first four bytes also give a delay in milliseconds as the
// program divides it, which keeps most checks among the values a user can meet.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::string bytes = input.Bytes(8) + std::string(8, '\0');
  double x;
  std::memcpy(&x, bytes.data(), sizeof x);
  std::uint32_t ms;
  std::memcpy(&ms, bytes.data(), sizeof ms);
  CheckValue(x);
  CheckValue(ms / 1000.0);
  return 0;
}
