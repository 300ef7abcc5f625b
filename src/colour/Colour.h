#pragma once
// The colour value: composing it from red, green and blue, and splitting it again.

#include "platform/Graphics.h"

using platform::TColor;

// Each component is cut to its low 8 bits, so 300 gives 44 and -1 gives 255.
constexpr TColor RGB(int red, int green, int blue) {
  return (static_cast<TColor>(red) & 0xFFu) | ((static_cast<TColor>(green) & 0xFFu) << 8) |
         ((static_cast<TColor>(blue) & 0xFFu) << 16);
}
constexpr int GetRValue(TColor colour) { return static_cast<int>(colour & 0xFFu); }
constexpr int GetGValue(TColor colour) { return static_cast<int>((colour >> 8) & 0xFFu); }
constexpr int GetBValue(TColor colour) { return static_cast<int>((colour >> 16) & 0xFFu); }

// The colour with each component replaced by 255 minus it.
constexpr TColor InverseColor(TColor colour) {
  return RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour));
}
