// The yardsticks for tambrel.exe under Wine: the least a 10 Hz screen sampler does. A window that,
// ten times a second, reads the pointer and the pixel under it, sets three texts (the position,
// r,g,b and #RRGGBB) and the colour of a swatch. System static controls, no manifest, no theme.
//
// Built plain, it sets the three texts and the swatch on every tick, as the sampler the targets
// were first measured against does. Built with LEAN, it leaves a text or a colour that has not
// changed alone, as the program's controls do: a stricter yardstick for the ticks.

#include <windows.h>

#include <cwchar>

namespace {

constexpr UINT_PTR kTimer = 1;
HWND position, rgbText, hexText, swatch;
HBRUSH swatchBrush;
COLORREF swatchColour = RGB(255, 255, 255);

void SetText(HWND control, const wchar_t* text) {
#ifdef LEAN
  wchar_t current[64];
  ::GetWindowTextW(control, current, 64);
  if (std::wcscmp(current, text) == 0) return;
#endif
  ::SetWindowTextW(control, text);
}

void Tick() {
  POINT pointer;
  if (!::GetCursorPos(&pointer)) return;
  const HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, pointer.x, pointer.y);
  ::ReleaseDC(nullptr, screen);
  wchar_t text[64];
  std::swprintf(text, 64, L"X,Y : %5ld,%5ld", pointer.x, pointer.y);
  SetText(position, text);
  std::swprintf(text, 64, L"%d,%d,%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  SetText(rgbText, text);
  std::swprintf(text, 64, L"#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  SetText(hexText, text);
#ifdef LEAN
  if (colour == swatchColour) return;
#endif
  swatchColour = colour;
  ::DeleteObject(swatchBrush);
  swatchBrush = ::CreateSolidBrush(colour);
  ::InvalidateRect(swatch, nullptr, TRUE);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      Tick();
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == swatch) return reinterpret_cast<LRESULT>(swatchBrush);
      break;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND Static(HWND parent, int x, int y, int width, int height) {
  return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr,
                           nullptr, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"Sampler";
  ::RegisterClassW(&windowClass);
  const HWND window = ::CreateWindowExW(WS_EX_TOPMOST, L"Sampler", L"Sampler", WS_OVERLAPPEDWINDOW, 0, 0, 260, 160,
                                        nullptr, nullptr, instance, nullptr);
  position = Static(window, 10, 10, 200, 20);
  rgbText = Static(window, 10, 35, 200, 20);
  hexText = Static(window, 10, 60, 200, 20);
  swatch = Static(window, 10, 85, 60, 30);
  swatchBrush = ::CreateSolidBrush(swatchColour);
  ::SetTimer(window, kTimer, 100, nullptr);
  ::ShowWindow(window, showCommand);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  ::DeleteObject(swatchBrush);
  return 0;
}
