// The conformance tests on the headless desktop: the clock is the desktop's own.

#include "ToolkitDriver.h"
#include "platform/Form.h"
#include "platform/headless/HeadlessDesktop.h"

namespace {

using platform::headless::HeadlessDesktop;

class HeadlessDriver final : public ToolkitDriver {
 public:
  HeadlessDriver() {
    desktop_.OnMessageBox = [this](const platform::headless::MessageBoxRecord& box) {
      RunPending({box.Caption, box.Text, box.Icon == platform::BoxIcon::Stop});
    };
    desktop_.OnColorDialog = [this](platform::ColorDialogRequest&) {
      RunPending({});
      return false;
    };
  }

  platform::Toolkit& Desktop() override { return desktop_; }
  void Show(platform::TForm& form) override { desktop_.RunMessageLoop(form); }
  void Wait(unsigned milliseconds) override { desktop_.Advance(milliseconds); }
  void SwitchAwayAndBack(platform::TForm& form) override {
    form.Deactivated();
    desktop_.WindowFocused();
    form.Activated();
  }
  void PressTab(platform::TForm& form, bool shift) override { desktop_.PressTab(form, shift); }
  const platform::TControl* NativeFocus(platform::TForm&) override { return desktop_.NativeFocus(); }
  int NativeChanges(const platform::TControl& control) override { return desktop_.PeerUpdates(control); }
  bool Topmost(platform::TForm&) override { return desktop_.Topmost(); }
  void WhileModal(std::function<void(const ModalBox& box)> inside) override { pending_ = std::move(inside); }

 private:
  void RunPending(const ModalBox& box) {
    const auto inside = std::move(pending_);
    pending_ = nullptr;
    if (inside) inside(box);
  }

  HeadlessDesktop desktop_;
  std::function<void(const ModalBox& box)> pending_;
};

}  // namespace

std::unique_ptr<ToolkitDriver> CreateDriver() { return std::make_unique<HeadlessDriver>(); }
