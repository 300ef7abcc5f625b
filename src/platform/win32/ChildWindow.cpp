#include "platform/win32/ChildWindow.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/win32/Text.h"
#include "platform/win32/Win32Toolkit.h"

#include <windowsx.h>

namespace platform::win32 {

namespace {

void RegisterCustomClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  ::RegisterClassExW(&windowClass);
}

}  // namespace

ChildWindow::~ChildWindow() {
  if (hwnd_) ::DestroyWindow(hwnd_);
  if (brush_) ::DeleteObject(brush_);
}

ChildWindow* ChildWindow::From(HWND window) {
  return reinterpret_cast<ChildWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

ChildWindow* ChildWindow::Of(const TControl& control) { return dynamic_cast<ChildWindow*>(control.Peer()); }

void ChildWindow::DefineCustom(const wchar_t* className, Layer layer) {
  RegisterCustomClass(form_.Toolkit().Instance(), className, WindowProc);
  className_ = className;
  layer_ = layer;
  if (form_.Shown()) Create();
}

void ChildWindow::DefineNative(const wchar_t* className, DWORD style, DWORD exStyle) {
  className_ = className;
  style_ = style;
  exStyle_ = exStyle;
  layer_ = Layer::Over;
  native_ = true;
  if (form_.Shown()) Create();
}

// Made where the control is, at its size, with its text, and shown if it is visible.
void ChildWindow::Create() {
  const TSize size = NativeSize();
  const TPoint offset = form_.ScrollOffset();
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | style_ | (control_.Visible() ? WS_VISIBLE : 0);
  // The form has no use for its children's creation and click notices.
  hwnd_ = ::CreateWindowExW(exStyle_ | WS_EX_NOPARENTNOTIFY, className_, Text().c_str(), style,
                            control_.Left() - offset.X, control_.Top() - offset.Y, size.Width, size.Height,
                            form_.Hwnd(), nullptr, form_.Toolkit().Instance(), nullptr);
  if (!hwnd_) return;
  // The form makes its first windows in an order that needs no move among the siblings.
  if (Over() && form_.Shown()) {
    ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (native_) {
    // Subclassed through the window procedure itself: the common controls' subclass chain looks
    // up a window property on every message, a server request under Wine.
    nativeProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc)));
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }
  if (!control_.Hint().empty()) form_.Hints().SetHint(hwnd_, control_.Hint());
  Created();
}

// The place a move uncovers is erased with the next paint (SWP_DEFERERASE), not at once: at once,
// Wine erases every window of the form with a paint still pending, at the start all of them, and
// a full paint then follows anyway.
void ChildWindow::Place() {
  if (!hwnd_) return;
  const TSize size = NativeSize();
  const TPoint offset = form_.ScrollOffset();
  ::SetWindowPos(hwnd_, nullptr, control_.Left() - offset.X, control_.Top() - offset.Y, size.Width, size.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
}

void ChildWindow::Mirror(Property property) {
  if (!hwnd_) return;
  switch (property) {
    case Property::Bounds:
      Place();
      if (painted_ || native_) ::InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case Property::Visible:
      if (control_.Visible()) {
        // Erased with its first paint, as a move is (see Place).
        ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_DEFERERASE);
      } else {
        ::ShowWindow(hwnd_, SW_HIDE);  // which also moves the focus out of it
      }
      break;
    case Property::Text:
      ::SetWindowTextW(hwnd_, Text().c_str());
      Refresh();
      ReportAccessibleChange();
      break;
    case Property::Font:
      // A new colour alone keeps the font object.
      if (native_ && reinterpret_cast<HFONT>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0)) != Font()) {
        ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
      }
      Refresh();
      break;
    case Property::Color:
      if (brush_) ::DeleteObject(brush_);
      brush_ = nullptr;
      Refresh();
      ReportAccessibleChange();  // a swatch's value is its colour
      break;
    case Property::Transparent:
    case Property::BorderWidth:
      Refresh();
      break;
    case Property::Hint:
      form_.Hints().SetHint(hwnd_, control_.Hint());
      break;
    case Property::ItemIndex:
    case Property::Accessibility:  // read at each request, and reported
      ReportAccessibleChange();
      break;
    case Property::Items:
    case Property::ItemHeight:
      break;
  }
}

// A custom control paints a change at once, as the system's static control does. A deferred
// paint costs a round of messages and, under Wine, about seven server requests, two of them only
// to hide and show the caret of the focused field; the tick changes a few controls ten times a
// second. Until its first paint, and while it is hidden, a window has a whole paint to come,
// which shows the change: the start's many settings cost nothing.
void ChildWindow::Refresh() {
  if (native_) {
    ::InvalidateRect(hwnd_, nullptr, TRUE);
    return;
  }
  if (!painted_ || !::IsWindowVisible(hwnd_)) return;
  const HDC dc = ::GetDC(hwnd_);
  RECT client;
  ::GetClientRect(hwnd_, &client);
  Paint(dc, client);
  ::ReleaseDC(hwnd_, dc);
}

HBRUSH ChildWindow::ControlColor(HDC dc) {
  if (!native_) return nullptr;
  ::SetTextColor(dc, Rgb(control_.Font().Color));
  ::SetBkColor(dc, Rgb(control_.Color()));
  if (!brush_) brush_ = ::CreateSolidBrush(Rgb(control_.Color()));
  return brush_;
}

LRESULT ChildWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (!native_) {
        painted_ = true;
        PAINTSTRUCT paint;
        const HDC dc = ::BeginPaint(hwnd_, &paint);
        RECT client;
        ::GetClientRect(hwnd_, &client);
        Paint(dc, client);
        ::EndPaint(hwnd_, &paint);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (!native_) return 1;  // Paint covers every pixel
      break;
    case WM_NCPAINT:
      // A custom window has no frame to paint. The default procedure's frame painting costs
      // three server requests at each window's first paint under Wine.
      if (!native_) return 0;
      break;
    // Only gaining the focus is reported. A control loses it to another control, which reports
    // that, or to another program, a dialog or the window itself, and then gets it back: the form
    // keeps it as its active control meanwhile, and no exit or enter handler runs.
    case WM_SETFOCUS: {
      const LRESULT result = Default(message, wParam, lParam);
      form_.Form().FocusChangedNatively(&control_);
      return result;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (native_) control_.MouseDown();
      break;
    // What screen readers read of the control; its window's other objects are the system's.
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (const LRESULT answer = accessible_.Answer(hwnd_, control_, wParam)) return answer;
      }
      break;
    case AccessibleObject::kPressMessage:
      control_.Click();
      return 0;
    case WM_NCDESTROY: {
      const HWND hwnd = hwnd_;
      hwnd_ = nullptr;
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      if (!native_) return ::DefWindowProcW(hwnd, message, wParam, lParam);
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(nativeProc_));
      return ::CallWindowProcW(nativeProc_, hwnd, message, wParam, lParam);
    }
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

LRESULT ChildWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return native_ ? ::CallWindowProcW(nativeProc_, hwnd_, message, wParam, lParam)
                 : ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

void ChildWindow::RepaintNow() {
  if (hwnd_) ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ChildWindow::TakeFocus() {
  if (hwnd_) ::SetFocus(hwnd_);
}

bool ChildWindow::TrackClick(UINT message, LPARAM lParam) {
  const auto inside = [this, lParam] {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    return ::PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
  };
  switch (message) {
    case WM_LBUTTONDOWN:
      ::SetCapture(hwnd_);
      tracking_ = true;
      SetPressed(true);
      return true;
    case WM_MOUSEMOVE:
      if (tracking_) SetPressed(inside());
      return tracking_;
    case WM_LBUTTONUP: {
      if (!tracking_) return false;
      const bool clicked = inside();
      ::ReleaseCapture();
      // The click handler may block (the copy panels pause): the button is up before it runs.
      if (clicked) control_.Click();
      return true;
    }
    case WM_CAPTURECHANGED:
      tracking_ = false;
      SetPressed(false);
      return false;
    default:
      return false;
  }
}

void ChildWindow::SetPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  PressedChanged();
}

COLORREF ChildWindow::Rgb(TColor color) const { return control_.Owner().Application().ColorToRGB(color); }

HFONT ChildWindow::Font() const { return form_.Toolkit().Font(control_.Font()); }

std::wstring ChildWindow::Text() const { return Widen(control_.Caption()); }

// Until Create has attached it, the messages of a custom window go to the default procedure:
// the window is not shown yet and has nothing of its own to do.
LRESULT CALLBACK ChildWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ChildWindow* self = From(hwnd)) return self->OnMessage(message, wParam, lParam);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::win32
