#include "platform/qt/QtToolkit.h"

#include <chrono>
#include <thread>

#include <QApplication>
#include <QCursor>
#include <QLocale>
#include <QScreen>

#include "platform/Application.h"
#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/SpeedButton.h"
#include "platform/Timer.h"
#include "platform/qt/Announcement.h"
#include "platform/qt/CaretBlink.h"
#include "platform/qt/ComboBoxWidget.h"
#include "platform/qt/EditWidget.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/ImageWidget.h"
#include "platform/qt/LabelWidget.h"
#include "platform/qt/NativeTimer.h"
#include "platform/qt/PanelWidget.h"
#include "platform/qt/Pictures.h"
#include "platform/qt/SessionEnd.h"
#include "platform/qt/SpeedButtonWidget.h"
#include "platform/qt/wayland/WaylandScreen.h"

namespace platform::qt {

namespace {

FormWindow& WindowOf(const TForm& form) { return static_cast<FormWindow&>(*form.Peer()); }

// Any non-null value: the whole screen is the only device context there is.
const DeviceContext kScreen = reinterpret_cast<DeviceContext>(1);

}  // namespace

QtToolkit::QtToolkit()
    : decimalSeparator_(QString(QLocale::system().decimalPoint()).toStdString()),
      sessionEnd_(std::make_unique<SessionEnd>([this] {
        if (mainForm_) mainForm_->Form().EndingSession();
      })) {
  QApplication::setWindowIcon(ProgramIcon());
  FormWindow::InstallAccessibility();
  ControlWidget::InstallAccessibility();
  if (WaylandScreen::IsWaylandSession()) {
    wayland_ = std::make_unique<WaylandScreen>(*this, [this] { return mainForm_; });
    // Each change on the screen makes the compositor copy the whole monitor for the screen cast:
    // a blinking caret would cost it that twice a second with the pointer at rest.
    QApplication::setCursorFlashTime(0);
  } else {
    caretBlink_ = std::make_unique<CaretBlink>();
  }
}

QtToolkit::~QtToolkit() = default;

std::unique_ptr<FormPeer> QtToolkit::CreatePeer(TForm& form) {
  auto window = std::make_unique<FormWindow>(*this, form);
  new ShortcutKeys(form, *window->Window());
  if (!mainForm_) mainForm_ = window.get();
  return window;
}

std::unique_ptr<ControlPeer> QtToolkit::CreatePeer(TLabel& label) {
  return std::make_unique<LabelWidget>(WindowOf(label.Owner()), label);
}

std::unique_ptr<ControlPeer> QtToolkit::CreatePeer(TPanel& panel) {
  return std::make_unique<PanelWidget>(WindowOf(panel.Owner()), panel);
}

std::unique_ptr<EditPeer> QtToolkit::CreatePeer(TEdit& edit) {
  return std::make_unique<EditWidget>(WindowOf(edit.Owner()), edit);
}

std::unique_ptr<ControlPeer> QtToolkit::CreatePeer(TComboBox& list) {
  return std::make_unique<ComboBoxWidget>(WindowOf(list.Owner()), list);
}

std::unique_ptr<ControlPeer> QtToolkit::CreatePeer(TSpeedButton& button) {
  return std::make_unique<SpeedButtonWidget>(WindowOf(button.Owner()), button);
}

std::unique_ptr<ControlPeer> QtToolkit::CreatePeer(TImage& image) {
  return std::make_unique<ImageWidget>(WindowOf(image.Owner()), image);
}

std::unique_ptr<TimerPeer> QtToolkit::CreatePeer(TTimer& timer) { return std::make_unique<NativeTimer>(timer); }

void QtToolkit::ApplicationChanged(const TApplication& application) {
  hints_.Apply({application.ShowHint(), application.HintPause(), application.HintHidePause()});
}

void QtToolkit::RunMessageLoop(TForm& mainForm) {
  mainForm.Show();
  QApplication::exec();
}

bool QtToolkit::GrabGlobalKey(TForm& form, TShortcut key) { return globalKeys_.Grab(form, key); }

void QtToolkit::Announce(TForm& form, const std::string& text) {
  platform::qt::Announce(*WindowOf(form).Surface(), QString::fromStdString(text));
}

void QtToolkit::Terminate() { QCoreApplication::exit(0); }

void QtToolkit::FormGone(const FormWindow& form) {
  if (mainForm_ == &form) mainForm_ = nullptr;
}

QWidget* QtToolkit::MainWindow() const { return mainForm_ ? mainForm_->Window() : nullptr; }

TSize QtToolkit::ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QSize size = screen->size();
  return {size.width(), size.height()};
}

// A light desktop's colours, as the program was designed on.
TColor QtToolkit::SysColor(int index) {
  switch (index) {
    case 5:  // window background
      return 0xFFFFFF;
    case 8:  // window text
      return 0x000000;
    case 10:  // active border
      return 0xB4B4B4;
    case 15:  // button face
      return 0xF0F0F0;
    default:
      return 0x000000;
  }
}

std::string QtToolkit::SysErrorMessage(unsigned) { return {}; }

// Logical pixels, as the toolkit lays the window out. On Wayland, XWayland knows the pointer only
// over its own windows, and elsewhere keeps the last place it saw: that place is no reading.
bool QtToolkit::GetCursorPos(TPoint& point) {
  lastError_ = 0;
  if (!wayland_) return pixels_.ReadPointer(point);
  switch (wayland_->ReadPointer(point)) {
    case WaylandScreen::Pointer::Shown:
      return true;
    case WaylandScreen::Pointer::Unshared:
      break;
    case WaylandScreen::Pointer::Untold:
      if (pixels_.ReadPointerOverWindow(point)) return true;
      break;
  }
  lastError_ = ERROR_POINTER_UNSEEN;
  return false;
}

// Under Wayland, XWayland would only move its own idea of the pointer, and report that false
// place until the pointer next enters one of its windows: the desktop's pointer stays put.
bool QtToolkit::SetCursorPos(int x, int y) {
  if (wayland_) return false;
  QCursor::setPos(x, y);
  return true;
}

DeviceContext QtToolkit::GetDC(WindowHandle) { return kScreen; }

// Physical pixels: the program maps the pointer's position with the scale it was told.
TColor QtToolkit::GetPixel(DeviceContext dc, int x, int y) {
  if (dc != kScreen) return CLR_INVALID;
  const TColor colour = wayland_ ? wayland_->Read(x, y) : CLR_INVALID;
  return colour != CLR_INVALID ? colour : pixels_.Read(x, y);
}

int QtToolkit::ReleaseDC(WindowHandle, DeviceContext dc) { return dc == kScreen ? 1 : 0; }

bool QtToolkit::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                             unsigned flags) {
  FormWindow* form = FormWindow::FromHandle(window);
  if (!form) return false;
  if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) form->SetTopmost(insertAfter == HWND_TOPMOST);
  if (!(flags & SWP_NOMOVE)) form->MoveTo(x, y);
  if (!(flags & SWP_NOSIZE)) form->Resize(cx, cy);
  return true;
}

void QtToolkit::Sleep(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform::qt
