#include "colour/ColourText.h"

#include "platform/SysUtils.h"

std::string FormatRgbText(TColor colour) {
  return platform::Format("%3d,%3d,%3d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

std::string FormatHexText(TColor colour) {
  return platform::Format("#%.2X%.2X%.2X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

std::string TrimTrailingSpaces(std::string_view text) { return std::string(text); }
std::string TrimLeadingSpaces(std::string_view text) { return std::string(text); }
std::string ExtractField(std::string_view, int, char) { return {}; }
TColor ParseRgbText(std::string_view) { return 0; }
TColor ParseHexText(std::string_view) { return 0; }
