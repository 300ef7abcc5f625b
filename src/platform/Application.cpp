#include "platform/Application.h"

#include "platform/Exceptions.h"
#include "platform/Form.h"
#include "platform/Toolkit.h"
#include "platform/WinApi.h"

namespace platform {

TApplication::TApplication(Toolkit& toolkit)
    : Screen(toolkit), Mouse(toolkit.Api()), Clipboard(toolkit), toolkit_(toolkit) {}

WinApi& TApplication::Api() const { return toolkit_.Api(); }

void TApplication::Initialize() {}

void TApplication::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  toolkit_.ApplicationChanged(*this);
}

void TApplication::SetShowHint(bool show) {
  if (show == showHint_) return;
  showHint_ = show;
  toolkit_.ApplicationChanged(*this);
}

void TApplication::SetHintTiming(int pause, int shortPause, int hidePause) {
  hintPause_ = pause;
  hintShortPause_ = shortPause;
  hintHidePause_ = hidePause;
  toolkit_.ApplicationChanged(*this);
}

void TApplication::FormCreated(TForm& form) {
  if (!mainForm_) mainForm_ = &form;
}

void TApplication::FormDestroyed(TForm& form) {
  if (mainForm_ == &form) mainForm_ = nullptr;
}

void TApplication::Run(TForm& mainForm) { toolkit_.RunMessageLoop(mainForm); }

namespace {

// Topmost is dropped for as long as the modal runs, and taken back however it ends, unless the
// window went meanwhile.
class TopmostSuspended {
 public:
  TopmostSuspended(TApplication& app, TForm* owner)
      : app_(app), owner_(owner), topmost_(owner && owner->Peer()->Topmost()) {
    if (topmost_) Set(HWND_NOTOPMOST);
  }
  ~TopmostSuspended() {
    if (topmost_ && app_.MainForm() == owner_) Set(HWND_TOPMOST);
  }
  TopmostSuspended(const TopmostSuspended&) = delete;
  TopmostSuspended& operator=(const TopmostSuspended&) = delete;

 private:
  void Set(WindowHandle state) {
    app_.Api().SetWindowPos(owner_->Handle(), state, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  TApplication& app_;
  TForm* owner_;
  bool topmost_;
};

}  // namespace

void TApplication::RunModal(const std::function<void()>& modal) {
  const TopmostSuspended suspended(*this, mainForm_);
  modal();
}

void TApplication::Terminate() { toolkit_.Terminate(); }

bool TApplication::HandleEvent(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    ShowException(error);
    return false;
  }
}

std::string ExceptionDisplayText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void TApplication::ShowException(const std::exception& error) {
  RunModal([&] { toolkit_.ShowMessageBox(title_, ExceptionDisplayText(error.what()), BoxIcon::Stop); });
}

void TApplication::ShowMessage(const std::string& text) {
  RunModal([&] { toolkit_.ShowMessageBox(title_, text, BoxIcon::None); });
}

TColor TApplication::ColorToRGB(TColor color) const {
  return IsSystemColor(color) ? toolkit_.SysColor(SystemColorIndex(color)) : color;
}

std::string TApplication::DecimalSeparator() const { return toolkit_.DecimalSeparator(); }

std::string TApplication::ExeName() const { return toolkit_.ExePath(); }

std::string TApplication::SettingsLocation(const std::string& besideProgram) const {
  return toolkit_.SettingsLocation(besideProgram);
}

}  // namespace platform
