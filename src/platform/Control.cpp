#include "platform/Control.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/Form.h"

namespace platform {

TControl::TControl(TForm& owner, std::string name)
    : owner_(owner), name_(std::move(name)), font_(owner.Font()) {
  owner_.Register(*this);
}

TControl::~TControl() { owner_.Unregister(*this); }

Toolkit& TControl::GetToolkit() const { return owner_.Application().GetToolkit(); }

void TControl::Changed(Property property) {
  if (peer_) peer_->Update(property);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed(Property::Bounds);
  owner_.ControlLaidOut();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  // A hidden control cannot keep the focus. This is the program's own change, not a native event,
  // so an error in an exit handler goes to the caller like any other.
  if (!visible && owner_.ActiveControl() == this) owner_.DropFocus();
  visible_ = visible;
  Changed(Property::Visible);
  owner_.ControlLaidOut();
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed(Property::Text);
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed(Property::Color);
}

void TControl::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  Changed(Property::Font);
}

void TControl::SetFontColor(TColor color) {
  TFont font = font_;
  font.Color = color;
  SetFont(font);
}

void TControl::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  Changed(Property::Hint);
}

std::string TControl::AccessibleName() const {
  if (decorative_) return {};
  const std::string& name = accessibleName_.empty() ? caption_ : accessibleName_;
  switch (Role()) {
    case AccessibleRole::Field:
    case AccessibleRole::DropDownList:
    case AccessibleRole::ToggleButton:
      return name;
    default:
      break;
  }
  const std::string value = AccessibleValue();
  return value.empty() ? name : name + " : " + value;
}

void TControl::SetAccessibleName(const std::string& name) {
  if (name == accessibleName_) return;
  accessibleName_ = name;
  Changed(Property::Accessibility);
}

// A control named by its caption has said everything; one with a name of its own shows its
// caption as what it holds, unless the caption only spells the name out, letter by letter.
std::string TControl::AccessibleValue() const {
  if (accessibleName_.empty()) return {};
  auto caption = caption_.begin(), name = accessibleName_.begin();
  for (;;) {
    while (caption != caption_.end() && *caption == ' ') ++caption;
    while (name != accessibleName_.end() && *name == ' ') ++name;
    if (caption == caption_.end() || name == accessibleName_.end()) break;
    if (*caption++ != *name++) return caption_;
  }
  return caption == caption_.end() && name == accessibleName_.end() ? std::string() : caption_;
}

std::string TControl::AccessibleDescription() const {
  if (decorative_) return {};
  if (!accessibleDescription_.empty()) return accessibleDescription_;
  const auto first = hint_.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return hint_.substr(first, hint_.find_last_not_of(' ') - first + 1);
}

void TControl::SetAccessibleDescription(const std::string& description) {
  if (description == accessibleDescription_) return;
  accessibleDescription_ = description;
  Changed(Property::Accessibility);
}

void TControl::SetDecorative(bool decorative) {
  if (decorative == decorative_) return;
  decorative_ = decorative;
  Changed(Property::Accessibility);
}

void TControl::SetLabelledBy(const TControl& label) {
  if (&label == labelledBy_) return;
  labelledBy_ = &label;
  Changed(Property::Accessibility);
}

bool TControl::Focused() const { return owner_.ActiveControl() == this; }

void TControl::SetFocus() { owner_.FocusControl(*this); }

void TControl::Click() {
  owner_.Application().HandleEvent([this] {
    if (OnClick) OnClick();
  });
}

void TControl::MouseDown() {
  owner_.Application().HandleEvent([this] {
    if (OnMouseDown) OnMouseDown();
  });
}

}  // namespace platform
