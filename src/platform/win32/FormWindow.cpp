#include "platform/win32/FormWindow.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/win32/ChildWindow.h"
#include "platform/win32/NativeTimer.h"
#include "platform/win32/Text.h"
#include "platform/win32/Win32Toolkit.h"

#include <windowsx.h>

namespace platform::win32 {

namespace {

// A sizeable frame whose title bar holds only the system menu and the close button.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr int kScrollLine = 8;

std::wstring RegisterFormClass(HINSTANCE instance, const TForm& form, WNDPROC procedure) {
  // Named after the form's class, as the toolkit the program was designed with names it.
  std::wstring name = L"T" + Widen(form.Name());
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExW(instance, name.c_str(), &existing)) return name;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, L"MAINICON");
  windowClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        ::GetSystemMetrics(SM_CXSMICON),
                                                        ::GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name.c_str();
  ::RegisterClassExW(&windowClass);
  return name;
}

}  // namespace

FormWindow::FormWindow(Win32Toolkit& toolkit, TForm& form) : toolkit_(toolkit), form_(form) {
  const std::wstring className = RegisterFormClass(toolkit_.Instance(), form_, WindowProc);
  hwnd_ = ::CreateWindowExW(0, className.c_str(), Widen(form_.Caption()).c_str(), kFormStyle, form_.Left(),
                            form_.Top(), form_.Width(), form_.Height(), nullptr, nullptr, toolkit_.Instance(),
                            nullptr);
  // Messages during creation go to the default procedure: the window is hidden, and has nothing
  // of its own to do yet.
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  POINT origin{0, 0};
  ::ClientToScreen(hwnd_, &origin);
  clientOrigin_ = {origin.x, origin.y};
  tooltips_ = std::make_unique<Tooltips>(toolkit_.Instance(), hwnd_);
  tooltips_->Apply(toolkit_.Hints());
}

FormWindow::~FormWindow() {
  toolkit_.FormGone(*this);
  tooltips_.reset();
  if (hwnd_) ::DestroyWindow(hwnd_);
}

void FormWindow::Update(Property property) {
  if (!hwnd_) return;
  switch (property) {
    case Property::Text:
      ::SetWindowTextW(hwnd_, Widen(form_.Caption()).c_str());
      break;
    case Property::Bounds:
      // The start sets the bounds several times; the window takes the last ones as it shows. The
      // settings load then sets the height while the first paint is still pending: its erase
      // waits for that paint (see ChildWindow::Place).
      if (!shown_) break;
      ::SetWindowPos(hwnd_, nullptr, form_.Left(), form_.Top(), form_.Width(), form_.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
      break;
    case Property::Color:
      RepaintBackground();
      break;
    case Property::Visible:
      if (form_.Visible()) {
        Show();
      } else {
        ::ShowWindow(hwnd_, SW_HIDE);
      }
      break;
    default:  // each control has its own copy of the form's font; the rest are controls' only
      break;
  }
}

void FormWindow::Show() {
  if (shown_) {
    ::ShowWindow(hwnd_, SW_SHOW);
    return;
  }
  ::SetWindowPos(hwnd_, nullptr, form_.Left(), form_.Top(), form_.Width(), form_.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  CreateChildren();
  shown_ = true;
  UpdateScrollBars();
  ::ShowWindow(hwnd_, toolkit_.FirstShowCommand());
  // Windows may still apply a maximised start from the start-up information: without a maximise
  // box the window has no business being maximised.
  if (::IsZoomed(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
  ::UpdateWindow(hwnd_);
}

// Each control's window is made once, where and as the control is, before the form shows. A new
// child window goes under its siblings, and screen readers walk the windows from the top: made in
// reading order, they are read in it. Where two overlap (the arrow under the live swatch), the one
// read first is on top, as the windowed controls are over the labels and pictures.
void FormWindow::CreateChildren() {
  for (const TControl* control : form_.ReadingOrder()) {
    if (ChildWindow* child = ChildWindow::Of(*control)) child->Create();
  }
}

// Asked on every tick; kept from the window's moves, which report it. Scrolling does not move
// the client area.
TPoint FormWindow::ClientOrigin() { return clientOrigin_; }

TSize FormWindow::ClientSize() {
  RECT client{};
  if (hwnd_) ::GetClientRect(hwnd_, &client);
  return {client.right, client.bottom};
}

void FormWindow::Close() {
  if (hwnd_) ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

COLORREF FormWindow::Background() const { return form_.Application().ColorToRGB(form_.Color()); }

void FormWindow::RemoveTimer(NativeTimer& timer) { std::erase(timers_, &timer); }

// The form chooses the next tab stop; the native focus change then reports itself as done.
bool FormWindow::HandleTabKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || !hwnd_) return false;
  if (message.hwnd != hwnd_ && !::IsChild(hwnd_, message.hwnd)) return false;
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
  form_.TabPressed(::GetKeyState(VK_SHIFT) < 0);
  return true;
}

LRESULT CALLBACK FormWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
    return self->OnMessage(message, wParam, lParam);
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the form's own child windows carry a ChildWindow.
  const auto child = [this](HWND window) -> ChildWindow* {
    return window && ::GetAncestor(window, GA_PARENT) == hwnd_ ? ChildWindow::From(window) : nullptr;
  };
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(hwnd_, &client);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetDCBrushColor(dc, Background());
      ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
      return 1;
    }
    case WM_COMMAND:
      if (ChildWindow* target = child(reinterpret_cast<HWND>(lParam))) {
        target->Command(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      if (ChildWindow* target = child(reinterpret_cast<HWND>(lParam))) {
        if (const HBRUSH brush = target->ControlColor(reinterpret_cast<HDC>(wParam))) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (ChildWindow* target = child(item.hwndItem)) {
        target->DrawItem(item);
        return TRUE;
      }
      break;
    }
    case WM_TIMER:
      for (NativeTimer* timer : timers_) {
        if (timer->Id() == wParam) {
          timer->Fire();
          return 0;
        }
      }
      break;
    case WM_MOUSEMOVE:
      form_.MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      form_.MouseUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_ACTIVATE:
      // Handled here rather than by the default procedure, which would take the focus from the
      // control that had it. The high word tells whether the window is minimised.
      if (LOWORD(wParam) == WA_INACTIVE) {
        form_.Deactivated();
      } else {
        form_.MinimizedNatively(HIWORD(wParam) != 0);
        form_.Activated();
      }
      return 0;
    case WM_SETFOCUS:
      // The system gives the focus to the window itself (after a dialog, or under Wine when the
      // window manager focuses it).
      form_.RestoreFocus();
      return 0;
    case WM_SIZE:
      form_.MinimizedNatively(wParam == SIZE_MINIMIZED);
      if (wParam != SIZE_MINIMIZED) UpdateScrollBars();
      break;
    case WM_WINDOWPOSCHANGED:
      ReportBounds();
      break;  // the default procedure sends WM_SIZE and WM_MOVE
    case WM_MOVE:
      clientOrigin_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      form_.Closing();
      ::DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) form_.EndingSession();
      return 0;
    case WM_NCDESTROY: {
      const HWND hwnd = hwnd_;
      hwnd_ = nullptr;
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool FormWindow::Topmost() { return hwnd_ && (::GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST); }

void FormWindow::SetFocus() {
  if (hwnd_ && ::GetFocus() != hwnd_) ::SetFocus(hwnd_);
}

// The user moved or sized the window. A minimised window keeps the bounds it will be restored to;
// until it first shows, the window has yet to take the form's.
void FormWindow::ReportBounds() {
  if (!shown_ || ::IsIconic(hwnd_)) return;
  RECT bounds;
  ::GetWindowRect(hwnd_, &bounds);
  form_.BoundsChangedNatively(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void FormWindow::RepaintBackground() {
  ::InvalidateRect(hwnd_, nullptr, TRUE);
  for (const TControl* control : form_.Controls()) {
    const ChildWindow* child = ChildWindow::Of(*control);
    if (child && child->Hwnd() && child->ShowsFormBackground()) ::InvalidateRect(child->Hwnd(), nullptr, TRUE);
  }
}

// Scroll bars appear when the client area is smaller than the visible controls' extent. A bar
// takes room from the other direction, which may then need its own bar too.
void FormWindow::UpdateScrollBars() {
  if (!hwnd_ || !shown_ || updatingScrollBars_) return;
  updatingScrollBars_ = true;
  const TSize extent = form_.ScrollExtent();
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
  const int barWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  const int barHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  const int width = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
  const int height = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
  bool horizontal = extent.Width > width;
  bool vertical = extent.Height > height;
  if (horizontal && !vertical) vertical = extent.Height > height - barHeight;
  if (vertical && !horizontal) horizontal = extent.Width > width - barWidth;

  const auto setBar = [this](int bar, bool needed, int size, int page) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = needed ? size - 1 : 0;
    info.nPage = needed ? static_cast<UINT>(page) : 0;
    ::SetScrollInfo(hwnd_, bar, &info, TRUE);
    ::ShowScrollBar(hwnd_, bar, needed);
  };
  setBar(SB_HORZ, horizontal, extent.Width, width - (vertical ? barWidth : 0));
  setBar(SB_VERT, vertical, extent.Height, height - (horizontal ? barHeight : 0));
  updatingScrollBars_ = false;
  ScrollTo(horizontal ? ::GetScrollPos(hwnd_, SB_HORZ) : 0, vertical ? ::GetScrollPos(hwnd_, SB_VERT) : 0);
}

void FormWindow::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(hwnd_, bar, &info);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP: position -= kScrollLine; break;
    case SB_LINEDOWN: position += kScrollLine; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
  }
  info.fMask = SIF_POS;
  info.nPos = position;
  ::SetScrollInfo(hwnd_, bar, &info, TRUE);
  const int clamped = ::GetScrollPos(hwnd_, bar);
  ScrollTo(bar == SB_HORZ ? clamped : scroll_.X, bar == SB_VERT ? clamped : scroll_.Y);
}

// The child windows move; the controls keep their designed positions.
void FormWindow::ScrollTo(int x, int y) {
  if (x == scroll_.X && y == scroll_.Y) return;
  scroll_ = {x, y};
  for (const TControl* control : form_.Controls()) {
    if (ChildWindow* child = ChildWindow::Of(*control)) child->Place();
  }
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace platform::win32
