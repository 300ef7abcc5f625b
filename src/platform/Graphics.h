#pragma once
// Colours, fonts and points as the toolkit and the program share them.

#include <cstdint>
#include <string>

namespace platform {

// Red in the low byte, then green, then blue. A top byte of 0x80 makes the value a reference to a
// system colour, whose index is the low byte; ColorToRGB resolves it against the live desktop.
using TColor = std::uint32_t;

inline constexpr TColor clActiveBorder = 0x8000000A;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clYellow = 0x00FFFF;

inline constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000u) == 0x80000000u; }
inline constexpr int SystemColorIndex(TColor c) { return static_cast<int>(c & 0xFFu); }

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;  // character height in pixels
  TColor Color = clWindowText;
  friend bool operator==(const TFont&, const TFont&) = default;
};

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

}  // namespace platform
