#include "colour/ColourText.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

std::string FormatRgbText(TColor colour) {
  return platform::Format("%3d,%3d,%3d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

std::string FormatHexText(TColor colour) {
  return platform::Format("#%.2X%.2X%.2X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

std::string TrimTrailingSpaces(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1));
}

std::string TrimLeadingSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return std::string(first == std::string_view::npos ? std::string_view() : text.substr(first));
}

std::string ExtractField(std::string_view text, int n, char delimiter) {
  if (text.empty()) return {};
  std::string s(text);
  if (s.front() != delimiter) s.insert(s.begin(), delimiter);
  if (s.back() != delimiter) s.push_back(delimiter);

  // Positions count from 1, and 0 means "none". Each delimiter passed over is overwritten with a
  // double quote so that the next search finds the one after it.
  const auto position = [&s](char c) -> std::size_t {
    const auto at = s.find(c);
    return at == std::string::npos ? 0 : at + 1;
  };
  std::size_t p = 0;
  std::size_t q = 0;
  for (int i = 0; i < n && (i == 0 || p != 0); ++i) {
    p = position(delimiter);
    if (p != 0) s[p - 1] = '"';
    q = position(delimiter);
  }
  const auto length = static_cast<std::ptrdiff_t>(q) - static_cast<std::ptrdiff_t>(p) - 1;
  const std::string field = length > 0 ? s.substr(p, static_cast<std::size_t>(length)) : std::string();
  return TrimLeadingSpaces(TrimTrailingSpaces(field));
}

TColor ParseRgbText(std::string_view text) {
  if (text.empty() || text.front() == '#') return 0;
  const int red = platform::StrToInt(ExtractField(text, 1, ','));
  const int green = platform::StrToInt(ExtractField(text, 2, ','));
  const int blue = platform::StrToInt(ExtractField(text, 3, ','));
  return RGB(red, green, blue);
}

TColor ParseHexText(std::string_view text) {
  // A pasted text may hold any character, so its length and its pairs count characters.
  if (platform::Utf8Length(text) != 7 || text.front() != '#') {
    throw platform::Exception("Format de couleur invalide. Format: \"#RRGGBB\".");
  }
  const auto pair = [text](std::size_t first) {
    return platform::StrToInt("$" + std::string(platform::Utf8Copy(text, first, 2)));
  };
  const int red = pair(1);
  const int green = pair(3);
  const int blue = pair(5);
  return RGB(red, green, blue);
}
