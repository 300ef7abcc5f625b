#include "platform/Form.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Toolkit.h"

namespace platform {

TForm::TForm(TApplication& application, std::string name)
    : application_(application), name_(std::move(name)) {
  peer_ = application_.GetToolkit().CreatePeer(*this);
  application_.FormCreated(*this);
}

TForm::~TForm() { application_.FormDestroyed(*this); }

void TForm::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  peer_->Update(Property::Text);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  peer_->Update(Property::Bounds);
}

TSize TForm::ClientSize() const { return peer_->ClientSize(); }

void TForm::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  peer_->Update(Property::Color);
}

void TForm::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  peer_->Update(Property::Font);
}

void TForm::Show() {
  if (visible_) return;
  visible_ = true;
  peer_->Update(Property::Visible);
}

void TForm::Close() { peer_->Close(); }

WindowHandle TForm::Handle() const { return peer_->Handle(); }

TPoint TForm::ScreenToClient(TPoint screen) const {
  const TPoint origin = peer_->ClientOrigin();
  return {screen.X - origin.X, screen.Y - origin.Y};
}

void TForm::FocusControl(TControl& control) {
  if (active_ == &control || !control.CanFocus()) return;
  MoveFocus(&control);
  control.Peer()->SetFocus();
}

void TForm::FocusChangedNatively(TControl* control) {
  if (control == active_) return;
  application_.HandleEvent([&] { MoveFocus(control); });
}

// The active control is switched before the handlers run, so a focus change that a handler or the
// native widget reports back meanwhile finds it done already.
void TForm::MoveFocus(TControl* control) {
  TControl* old = active_;
  active_ = control;
  if (old && old->OnExit) old->OnExit();
  if (control && control->OnEnter) control->OnEnter();
}

TSize TForm::ScrollExtent() const {
  TSize extent;
  for (const TControl* c : controls_) {
    if (!c->Visible()) continue;
    extent.Width = std::max(extent.Width, c->Left() + c->Width());
    extent.Height = std::max(extent.Height, c->Top() + c->Height());
  }
  return extent;
}

void TForm::SelectNext(bool backwards) {
  std::vector<TControl*> stops;
  for (TControl* control : controls_) {
    if (control->CanFocus() && control->Visible() && control->TabOrder() > 0) stops.push_back(control);
  }
  if (stops.empty()) return;
  std::stable_sort(stops.begin(), stops.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
  const auto current = std::find(stops.begin(), stops.end(), active_);
  std::size_t next;
  if (current == stops.end()) {
    next = backwards ? stops.size() - 1 : 0;
  } else {
    const auto index = static_cast<std::size_t>(current - stops.begin());
    next = (index + (backwards ? stops.size() - 1 : 1)) % stops.size();
  }
  FocusControl(*stops[next]);
}

void TForm::TabPressed(bool backwards) {
  application_.HandleEvent([&] { SelectNext(backwards); });
}

void TForm::Activated() {
  nativeActive_ = true;
  if (!visible_ || minimized_) return;
  if (!activated_) {
    activated_ = true;
    application_.HandleEvent([this] {
      if (OnActivate) OnActivate();
    });
  }
  RestoreFocus();
}

// Restoring a window that was activated while minimised activates it for the user.
void TForm::MinimizedNatively(bool minimized) {
  if (minimized == minimized_) return;
  minimized_ = minimized;
  if (!minimized_ && nativeActive_) Activated();
}

void TForm::RestoreFocus() {
  if (active_ && active_->Visible() && active_->Peer()) {
    active_->Peer()->SetFocus();
  } else {
    peer_->SetFocus();
  }
}

void TForm::DropFocus() {
  MoveFocus(nullptr);
  peer_->SetFocus();
}

void TForm::Closing() {
  application_.HandleEvent([this] {
    if (OnClose) OnClose();
  });
  application_.Terminate();
}

void TForm::EndingSession() {
  if (sessionEnded_) return;
  sessionEnded_ = true;
  application_.HandleEvent([this] {
    if (OnEndSession) OnEndSession();
  });
}

void TForm::MouseMove(int x, int y) {
  application_.HandleEvent([&] {
    if (OnMouseMove) OnMouseMove(x, y);
  });
}

void TForm::MouseUp(int x, int y) {
  application_.HandleEvent([&] {
    if (OnMouseUp) OnMouseUp(x, y);
  });
}

void TForm::BoundsChangedNatively(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TForm::Unregister(TControl& control) {
  if (active_ == &control) active_ = nullptr;
  std::erase(controls_, &control);
}

void TForm::ControlLaidOut() { peer_->ScrollExtentChanged(); }

std::vector<TControl*> TForm::ReadingOrder() const {
  std::vector<TControl*> rest = controls_;
  std::stable_sort(rest.begin(), rest.end(), [](const TControl* a, const TControl* b) { return a->Top() < b->Top(); });
  std::vector<TControl*> order;
  order.reserve(rest.size());
  while (!rest.empty()) {
    const int bottom = rest.front()->Top() + rest.front()->Height();
    const auto rowEnd = std::stable_partition(rest.begin(), rest.end(), [bottom](const TControl* c) {
      return c->Top() + c->Height() / 2 < bottom;
    });
    std::vector<TControl*> row(rest.begin(), rowEnd);
    std::stable_sort(row.begin(), row.end(), [](const TControl* a, const TControl* b) {
      return a->Left() != b->Left() ? a->Left() < b->Left() : a->Top() < b->Top();
    });
    order.insert(order.end(), row.begin(), row.end());
    rest.erase(rest.begin(), rowEnd);
  }
  return order;
}

void TForm::AddShortcut(TShortcut key, std::function<void()> action) {
  shortcuts_.emplace_back(key, std::move(action));
}

bool TForm::AddGlobalShortcut(TShortcut key, std::function<void()> action) {
  AddShortcut(key, std::move(action));
  return application_.GetToolkit().GrabGlobalKey(*this, key);
}

void TForm::Announce(const std::string& text) { application_.GetToolkit().Announce(*this, text); }

bool TForm::KeyPressed(TShortcut key) {
  const auto found =
      std::find_if(shortcuts_.begin(), shortcuts_.end(), [key](const auto& s) { return s.first == key; });
  if (found == shortcuts_.end()) return false;
  application_.HandleEvent(found->second);
  return true;
}

bool TForm::HasShortcut(TShortcut key) const {
  return std::any_of(shortcuts_.begin(), shortcuts_.end(), [key](const auto& s) { return s.first == key; });
}

void TForm::GlobalKeyPressed(TShortcut key) { KeyPressed(key); }

}  // namespace platform
