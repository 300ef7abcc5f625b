#include "platform/win32/Fonts.h"

#include "platform/win32/Text.h"

namespace platform::win32 {

FontCache::FontCache() : measuring_(::CreateCompatibleDC(nullptr)) {}

FontCache::~FontCache() {
  ::DeleteDC(measuring_);
  for (const auto& [key, font] : fonts_) ::DeleteObject(font);
}

HFONT FontCache::Get(const TFont& font) {
  const auto key = std::make_pair(font.Name, font.Height);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // A negative height asks for the character height, not the cell height.
  HFONT handle = ::CreateFontW(-font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               Widen(font.Name).c_str());
  fonts_.emplace(key, handle);
  return handle;
}

SIZE FontCache::Measure(HFONT font, const std::wstring& text, UINT format) {
  const HGDIOBJ oldFont = ::SelectObject(measuring_, font);
  RECT extent{};
  ::DrawTextW(measuring_, text.c_str(), static_cast<int>(text.size()), &extent, format | DT_CALCRECT);
  ::SelectObject(measuring_, oldFont);
  return {extent.right, extent.bottom};
}

}  // namespace platform::win32
