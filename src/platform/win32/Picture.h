#pragma once
// A bitmap resource drawn with the colour of its bottom-left pixel left out, so that what lies
// behind shows through.

#include <string>

#include <windows.h>

namespace platform::win32 {

class Picture {
 public:
  Picture(HINSTANCE instance, const std::string& resource);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  SIZE Size() const { return size_; }
  // Stretched to `target`.
  void Draw(HDC dc, const RECT& target) const;

 private:
  HBITMAP bitmap_;
  SIZE size_{};
  COLORREF transparent_ = 0;
};

}  // namespace platform::win32
