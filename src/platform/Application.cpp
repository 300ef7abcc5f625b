#include "platform/Application.h"

#include "platform/Exceptions.h"
#include "platform/Form.h"
#include "platform/Toolkit.h"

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

void TApplication::Run(TForm& mainForm) { toolkit_.RunMessageLoop(mainForm); }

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
  toolkit_.ShowMessageBox(title_, ExceptionDisplayText(error.what()), BoxIcon::Stop);
}

void TApplication::ShowMessage(const std::string& text) {
  toolkit_.ShowMessageBox(title_, text, BoxIcon::None);
}

TColor TApplication::ColorToRGB(TColor color) const {
  return IsSystemColor(color) ? toolkit_.SysColor(SystemColorIndex(color)) : color;
}

std::string TApplication::DecimalSeparator() const { return toolkit_.DecimalSeparator(); }

std::string TApplication::ExeName() const { return toolkit_.ExePath(); }

}  // namespace platform
