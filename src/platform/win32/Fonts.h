#pragma once
// GDI fonts by face and character height, made once and kept for the run: a theme change only
// recolours text, and must not create fonts on every tick. Text is measured here too, on a
// memory device context: a window's context costs the system a look at the screen each time.

#include <map>
#include <string>
#include <utility>

#include "platform/Graphics.h"

#include <windows.h>

namespace platform::win32 {

class FontCache {
 public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  HFONT Get(const TFont& font);
  // The extent of `text` drawn in `font` with DrawText's `format`.
  SIZE Measure(HFONT font, const std::wstring& text, UINT format);

 private:
  std::map<std::pair<std::string, int>, HFONT> fonts_;
  HDC measuring_;
};

}  // namespace platform::win32
