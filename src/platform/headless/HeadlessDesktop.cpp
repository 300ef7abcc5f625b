#include "platform/headless/HeadlessDesktop.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/Application.h"
#include "platform/ComboBox.h"
#include "platform/Control.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/SpeedButton.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

namespace platform::headless {

namespace {

constexpr unsigned kErrorAccessDenied = 5;
DeviceContext const kScreenDC = reinterpret_cast<DeviceContext>(0x5C);

class HeadlessControlPeer : public ControlPeer {
 public:
  HeadlessControlPeer(HeadlessDesktop& desktop, TControl& control) : desktop_(desktop), control_(control) {}
  ~HeadlessControlPeer() override { desktop_.ControlGone(control_); }
  void Update(Property) override { desktop_.Updated(control_); }
  void Repaint() override { desktop_.Repainted(control_); }
  void SetFocus() override { desktop_.Focused(control_); }

 private:
  HeadlessDesktop& desktop_;
  TControl& control_;
};

// The caret and selection of a field; text set from code leaves the caret at its end.
class HeadlessEditPeer final : public EditPeer {
 public:
  HeadlessEditPeer(HeadlessDesktop& desktop, TEdit& edit) : desktop_(desktop), edit_(edit) {}
  ~HeadlessEditPeer() override { desktop_.ControlGone(edit_); }
  void Update(Property property) override {
    desktop_.Updated(edit_);
    if (property == Property::Text) selStart_ = edit_.Text().size(), selLength_ = 0;
  }
  void Repaint() override { desktop_.Repainted(edit_); }
  void SetFocus() override { desktop_.Focused(edit_); }
  void SelectAll() override { selStart_ = 0, selLength_ = edit_.Text().size(); }
  void CopyToClipboard() override {
    if (selLength_ == 0 || !desktop_.OpenClipboard()) return;
    desktop_.EmptyClipboard();
    desktop_.SetClipboardText(edit_.Text().substr(selStart_, selLength_));
    desktop_.CloseClipboard();
  }
  // Inserts in place of the selection, or deletes it (or the character before the caret).
  void Insert(const std::string& text, bool backspace) {
    std::string value = edit_.Text();
    if (selLength_ == 0 && backspace && selStart_ > 0) {
      // The caret and selection are byte offsets between characters; Backspace removes the
      // whole character before the caret, however many bytes it has.
      const std::string_view before(value.data(), selStart_);
      const std::size_t kept = Utf8Copy(before, 0, Utf8Length(before) - 1).size();
      selLength_ = selStart_ - kept;
      selStart_ = kept;
    }
    value.replace(selStart_, selLength_, backspace ? std::string() : text);
    selStart_ += backspace ? 0 : text.size();
    selLength_ = 0;
    edit_.CaptionChangedNatively(value);
  }

 private:
  HeadlessDesktop& desktop_;
  TEdit& edit_;
  std::size_t selStart_ = 0;
  std::size_t selLength_ = 0;
};

class HeadlessFormPeer final : public FormPeer {
 public:
  HeadlessFormPeer(HeadlessDesktop& desktop, TForm& form) : desktop_(desktop), form_(form) {}
  // The window takes the height the desktop grants, which the form reads back at once, as it
  // does from a native window.
  void Update(Property property) override {
    if (property != Property::Bounds) return;
    const int granted = desktop_.GrantedHeight(form_.Height());
    if (granted != form_.Height()) form_.BoundsChangedNatively(form_.Left(), form_.Top(), form_.Width(), granted);
  }
  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(&form_); }
  bool Topmost() override { return desktop_.Topmost(); }
  void SetFocus() override { desktop_.WindowFocused(); }
  TPoint ClientOrigin() override {
    return {form_.Left() + HeadlessDesktop::FrameSide, form_.Top() + HeadlessDesktop::FrameTop};
  }
  TSize ClientSize() override {
    return {std::max(0, form_.Width() - 2 * HeadlessDesktop::FrameSide),
            std::max(0, form_.Height() - HeadlessDesktop::FrameTop - HeadlessDesktop::FrameSide)};
  }
  void ScrollExtentChanged() override {}
  void Close() override { form_.Closing(); }

 private:
  HeadlessDesktop& desktop_;
  TForm& form_;
};

class HeadlessTimerPeer final : public TimerPeer {
 public:
  HeadlessTimerPeer(HeadlessDesktop& desktop, TTimer& timer) : desktop_(desktop), timer_(timer) {}
  ~HeadlessTimerPeer() override { desktop_.TimerGone(timer_); }
  void Update() override { desktop_.TimerChanged(timer_); }

 private:
  HeadlessDesktop& desktop_;
  TTimer& timer_;
};

}  // namespace

HeadlessDesktop::HeadlessDesktop() {
  std::random_device random;
  folder_ = std::filesystem::temp_directory_path() /
            ("tambrel-test-" + std::to_string(random()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(folder_);
}

HeadlessDesktop::~HeadlessDesktop() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void HeadlessDesktop::Fill(TColor color) {
  pixels_.clear();
  fill_ = color;
}

// ---- Toolkit ----

std::unique_ptr<FormPeer> HeadlessDesktop::CreatePeer(TForm& form) {
  return std::make_unique<HeadlessFormPeer>(*this, form);
}

std::unique_ptr<ControlPeer> HeadlessDesktop::CreatePeer(TLabel& label) {
  return std::make_unique<HeadlessControlPeer>(*this, label);
}

std::unique_ptr<ControlPeer> HeadlessDesktop::CreatePeer(TPanel& panel) {
  return std::make_unique<HeadlessControlPeer>(*this, panel);
}

std::unique_ptr<EditPeer> HeadlessDesktop::CreatePeer(TEdit& edit) {
  return std::make_unique<HeadlessEditPeer>(*this, edit);
}

std::unique_ptr<ControlPeer> HeadlessDesktop::CreatePeer(TComboBox& list) {
  return std::make_unique<HeadlessControlPeer>(*this, list);
}

std::unique_ptr<ControlPeer> HeadlessDesktop::CreatePeer(TSpeedButton& button) {
  return std::make_unique<HeadlessControlPeer>(*this, button);
}

std::unique_ptr<ControlPeer> HeadlessDesktop::CreatePeer(TImage& image) {
  return std::make_unique<HeadlessControlPeer>(*this, image);
}

std::unique_ptr<TimerPeer> HeadlessDesktop::CreatePeer(TTimer& timer) {
  return std::make_unique<HeadlessTimerPeer>(*this, timer);
}

void HeadlessDesktop::RunMessageLoop(TForm& mainForm) {
  mainForm.Show();
  if (startMinimized_) mainForm.MinimizedNatively(true);
  mainForm.Activated();
}

TColor HeadlessDesktop::SysColor(int index) {
  switch (index) {
    case 0x05: return 0xFFFFFF;  // window background
    case 0x08: return 0x000000;  // window text
    case 0x0A: return 0xB4B4B4;  // active border
    case 0x0F: return 0xF0F0F0;  // button face
    default: return 0x808080;
  }
}

std::string HeadlessDesktop::ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool HeadlessDesktop::SaveFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  std::error_code error;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out || savesFail_) {
      out.close();
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

bool HeadlessDesktop::OpenClipboard() {
  if (clipboardLocked_ || clipboardOpen_) return false;
  clipboardOpen_ = true;
  return true;
}

bool HeadlessDesktop::RunColorDialog(ColorDialogRequest& request) {
  dialogs_.push_back(request);
  return OnColorDialog && OnColorDialog(request);
}

void HeadlessDesktop::ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  boxes_.push_back({caption, text, icon});
  if (OnMessageBox) OnMessageBox(boxes_.back());
}

// ---- WinApi ----

bool HeadlessDesktop::GetCursorPos(TPoint& point) {
  bool readable = pointerReadable_;
  if (!scriptedReads_.empty()) {
    readable = scriptedReads_.front();
    scriptedReads_.erase(scriptedReads_.begin());
  }
  if (!readable) {
    lastError_ = pointerError_;
    return false;
  }
  point = pointer_;
  return true;
}

bool HeadlessDesktop::SetCursorPos(int x, int y) {
  pointer_ = {x, y};
  return true;
}

DeviceContext HeadlessDesktop::GetDC(WindowHandle) {
  ++openDCs_;
  return kScreenDC;
}

TColor HeadlessDesktop::GetPixel(DeviceContext dc, int x, int y) {
  ++pixelReads_;
  if (dc != kScreenDC || x < 0 || y < 0 || x >= screen_.Width || y >= screen_.Height) return CLR_INVALID;
  if (auto it = pixels_.find({x, y}); it != pixels_.end()) return it->second;
  return fill_.value_or(clBlack);
}

int HeadlessDesktop::ReleaseDC(WindowHandle, DeviceContext dc) {
  if (dc != kScreenDC) return 0;
  --openDCs_;
  return 1;
}

bool HeadlessDesktop::SetWindowPos(WindowHandle, WindowHandle insertAfter, int, int, int, int, unsigned) {
  if (insertAfter == HWND_TOPMOST) topmost_ = true;
  if (insertAfter == HWND_NOTOPMOST) topmost_ = false;
  return true;
}

void HeadlessDesktop::Sleep(unsigned milliseconds) {
  sleeps_.push_back(milliseconds);
  if (OnSleep) OnSleep(milliseconds);
  now_ += milliseconds;
}

std::string HeadlessDesktop::SysErrorMessage(unsigned code) {
  return code == kErrorAccessDenied ? "Accès refusé.\r\n" : "Erreur " + std::to_string(code) + ".\r\n";
}

// ---- The clock ----

void HeadlessDesktop::TimerChanged(TTimer& timer) {
  TimerGone(timer);
  if (timer.Enabled() && timer.Interval() > 0) timers_.push_back({&timer, now_ + timer.Interval(), ++generation_});
}

void HeadlessDesktop::TimerGone(TTimer& timer) {
  std::erase_if(timers_, [&](const TimerSlot& slot) { return slot.Timer == &timer; });
}

// A tick that a blocking pause made late fires once, late, and is not made up.
void HeadlessDesktop::Advance(unsigned milliseconds) {
  const std::uint64_t end = now_ + milliseconds;
  for (;;) {
    auto next = std::min_element(timers_.begin(), timers_.end(),
                                 [](const TimerSlot& a, const TimerSlot& b) { return a.Due < b.Due; });
    if (next == timers_.end() || next->Due > end) break;
    now_ = std::max(now_, next->Due);
    TTimer& timer = *next->Timer;
    const std::uint64_t generation = next->Generation;
    timer.Tick();
    for (TimerSlot& slot : timers_) {
      if (slot.Timer == &timer && slot.Generation == generation) slot.Due = now_ + timer.Interval();
    }
  }
  now_ = std::max(now_, end);
}

void HeadlessDesktop::Repainted(const TControl& control) {
  repaints_.push_back({control.Name(), control.Caption()});
}

void HeadlessDesktop::ControlGone(const TControl& control) {
  peerUpdates_.erase(&control);
  if (nativeFocus_ == &control) nativeFocus_ = nullptr;
}

int HeadlessDesktop::PeerUpdates(const TControl& control) const {
  const auto it = peerUpdates_.find(&control);
  return it == peerUpdates_.end() ? 0 : it->second;
}

// ---- The user ----

void HeadlessDesktop::Click(TControl& control) {
  if (control.CanFocus()) Focus(control);
  control.Click();
}

void HeadlessDesktop::MouseDown(TControl& control) { control.MouseDown(); }

void HeadlessDesktop::Focus(TControl& control) {
  nativeFocus_ = &control;
  control.Owner().FocusChangedNatively(&control);
}

void HeadlessDesktop::PressTab(TForm& form, bool shift) { form.TabPressed(shift); }

void HeadlessDesktop::Type(TEdit& edit, std::string_view characters) {
  auto& peer = dynamic_cast<HeadlessEditPeer&>(*edit.Peer());
  for (const char c : characters) {
    const auto code = static_cast<unsigned char>(c);
    // Windows sends key-down for Enter and Backspace; the character follows it whatever the
    // key-down handler did.
    if (code < 32) edit.KeyDown(code);
    const char16_t key = edit.KeyPress(static_cast<char16_t>(code));
    if (key == u'\b') {
      peer.Insert({}, true);
    } else if (key >= 32 && key < 127) {
      peer.Insert(std::string(1, static_cast<char>(key)), false);
    }
  }
}

void HeadlessDesktop::Paste(TEdit& edit, const std::string& text) {
  dynamic_cast<HeadlessEditPeer&>(*edit.Peer()).Insert(text, false);
}

void HeadlessDesktop::SelectItem(TComboBox& list, int index) { list.SelectedNatively(index); }

void HeadlessDesktop::MoveOverForm(TForm& form, int clientX, int clientY) {
  const TPoint origin = form.Peer()->ClientOrigin();
  pointer_ = {origin.X + clientX, origin.Y + clientY};
  form.MouseMove(clientX, clientY);
}

void HeadlessDesktop::ReleaseOverForm(TForm& form, int clientX, int clientY) {
  const TPoint origin = form.Peer()->ClientOrigin();
  pointer_ = {origin.X + clientX, origin.Y + clientY};
  form.MouseUp(clientX, clientY);
}

void HeadlessDesktop::ResizeByUser(TForm& form, int width, int height) {
  form.BoundsChangedNatively(form.Left(), form.Top(), width, GrantedHeight(height));
}

void HeadlessDesktop::Restore(TForm& form) { form.MinimizedNatively(false); }

bool HeadlessDesktop::PressKey(TForm& form, TShortcut key) { return form.KeyPressed(key); }

void HeadlessDesktop::PressKeyElsewhere(TShortcut key) {
  for (const auto& [granted, form] : globalKeys_) {
    if (granted == key) form->GlobalKeyPressed(key);
  }
}

bool HeadlessDesktop::GrabGlobalKey(TForm& form, TShortcut key) {
  if (globalKeysRefused_) return false;
  globalKeys_.emplace_back(key, &form);
  return true;
}

}  // namespace platform::headless
