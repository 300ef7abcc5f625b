#include "fuzz/Models.h"

#include <cmath>
#include <cstdlib>

namespace fuzz {

namespace {

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

template <typename Predicate>
bool AllOf(std::string_view text, Predicate predicate) {
  for (const char c : text) {
    if (!predicate(c)) return false;
  }
  return true;
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

std::string TakeDigits(std::string_view text, std::size_t& i) {
  std::string digits;
  while (i < text.size() && IsDecimal(text[i])) digits += text[i++];
  return digits;
}

}  // namespace

std::optional<std::int32_t> ExpectedInt(std::string_view text) {
  for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (!text.starts_with(prefix)) continue;
    const std::string_view hex = text.substr(prefix.size());
    if (hex.empty() || !AllOf(hex, IsHex)) return std::nullopt;
    const std::string_view significant = WithoutLeadingZeros(hex);
    if (significant.size() > 8) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(std::strtoul(std::string(significant).c_str(), nullptr, 16));
    return static_cast<std::int32_t>(bits);
  }
  std::string_view digits = text;
  const bool negative = digits.starts_with('-');
  if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !AllOf(digits, IsDecimal)) return std::nullopt;
  const std::string_view significant = WithoutLeadingZeros(digits);
  const std::string_view limit = negative ? "2147483648" : "2147483647";
  if (significant.size() > limit.size() || (significant.size() == limit.size() && significant > limit)) {
    return std::nullopt;
  }
  const long long magnitude = std::strtoll(std::string(significant).c_str(), nullptr, 10);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<double> ExpectedFloat(std::string_view text, std::string_view separator) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string sign;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++];
  const std::string whole = TakeDigits(text, i);
  bool hasSeparator = false;
  std::string fraction;
  if (text.substr(i).starts_with(separator)) {
    hasSeparator = true;
    i += separator.size();
    fraction = TakeDigits(text, i);
  }
  if (whole.empty() && !hasSeparator) return std::nullopt;
  std::string exponent;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    std::string exponentSign;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponentSign = text[i++];
    const std::string digits = TakeDigits(text, i);
    if (!digits.empty()) exponent = "e" + exponentSign + digits;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;

  // The C library's own spelling of the same number, which strtod rounds correctly.
  const std::string spelled =
      sign + (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction) + exponent;
  const double value = std::strtod(spelled.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::vector<std::string> ExpectedLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      line += bytes[i];
      open = true;
      continue;
    }
    lines.push_back(line);
    line.clear();
    open = false;
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  if (open) lines.push_back(line);
  return lines;
}

std::optional<std::vector<std::string>> Characters(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t size = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (size == 0 || i + size > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < size; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return std::nullopt;
    }
    characters.emplace_back(text.substr(i, size));
    i += size;
  }
  return characters;
}

namespace {

std::string AsCString(const std::string& message) { return message.substr(0, message.find('\0')); }

}  // namespace

std::string NotAnInteger(std::string_view text) {
  return AsCString("'" + std::string(text) + "' n'est pas une valeur entière correcte");
}

std::string NotAFloat(std::string_view text) {
  return AsCString("'" + std::string(text) + "' n'est pas une valeur en virgule flottante correcte");
}

}  // namespace fuzz
