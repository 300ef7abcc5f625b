/*
 * Loads the bitmap once, takes its size and key colour then, and reuses both for each draw.
 */
#include "platform/win32/Picture.h"

#include "platform/win32/Text.h"

namespace platform::win32 {

Picture::Picture(HINSTANCE instance, const std::string& resource)
    : bitmap_(static_cast<HBITMAP>(::LoadImageW(instance, Widen(resource).c_str(), IMAGE_BITMAP, 0, 0, 0))) {
  // A failed load leaves the size at zero, and Draw then does nothing.
  if (!bitmap_) return;
  BITMAP info{};
  ::GetObjectW(bitmap_, sizeof info, &info);
  size_ = {info.bmWidth, info.bmHeight};
  const HDC memory = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ old = ::SelectObject(memory, bitmap_);
  // Rows count from the top, so in a bitmap 16 high the bottom one is row 15.
  transparent_ = ::GetPixel(memory, 0, size_.cy - 1);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

Picture::~Picture() {
  if (bitmap_) ::DeleteObject(bitmap_);
}

void Picture::Draw(HDC dc, const RECT& target) const {
  if (!bitmap_) return;
  const HDC memory = ::CreateCompatibleDC(dc);
  // The old object must go back before the DC is deleted, since a bitmap can be selected into only
  // one DC at a time.
  const HGDIOBJ old = ::SelectObject(memory, bitmap_);
  ::GdiTransparentBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, memory, 0,
                   0, size_.cx, size_.cy, transparent_);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

}  // namespace platform::win32
