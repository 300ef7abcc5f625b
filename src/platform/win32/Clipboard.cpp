// The clipboard primitives, as plain Unicode text.

#include <cstring>

#include "platform/win32/Text.h"
#include "platform/win32/Win32Toolkit.h"

namespace platform::win32 {

bool Win32Toolkit::OpenClipboard() { return ::OpenClipboard(MainWindow()) != FALSE; }

void Win32Toolkit::EmptyClipboard() { ::EmptyClipboard(); }

void Win32Toolkit::SetClipboardText(const std::string& text) {
  const std::wstring wide = Widen(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return;
  void* target = ::GlobalLock(memory);
  if (!target) {
    ::GlobalFree(memory);
    return;
  }
  std::memcpy(target, wide.c_str(), bytes);
  ::GlobalUnlock(memory);
  // Once set, the memory belongs to the clipboard.
  if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
}

void Win32Toolkit::CloseClipboard() { ::CloseClipboard(); }

}  // namespace platform::win32
