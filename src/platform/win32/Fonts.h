#pragma once
// GDI fonts by face and character height, made once and kept for the run: a theme change only
// recolours text, and must not create fonts on every tick.

#include <map>
#include <string>
#include <utility>

#include "platform/Graphics.h"

#include <windows.h>

namespace platform::win32 {

class FontCache {
 public:
  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  HFONT Get(const TFont& font);

 private:
  std::map<std::pair<std::string, int>, HFONT> fonts_;
};

}  // namespace platform::win32
