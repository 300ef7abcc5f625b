#include "platform/Panel.h"

#include <cstdio>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Toolkit.h"

namespace platform {

TPanel::TPanel(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  Attach(GetToolkit().CreatePeer(*this));
}

void TPanel::SetBorderWidth(int width) {
  if (width == borderWidth_) return;
  borderWidth_ = width;
  Changed(Property::BorderWidth);
}

AccessibleRole TPanel::Role() const {
  if (toggle_) return AccessibleRole::ToggleButton;
  return OnClick ? AccessibleRole::Button : AccessibleRole::Pane;
}

void TPanel::SetToggleState(bool pressed) {
  if (toggle_ && pressed == pressed_) return;
  toggle_ = true;
  pressed_ = pressed;
  Changed(Property::Accessibility);
}

std::string TPanel::AccessibleValue() const {
  if (toggle_) return {};
  if (!Caption().empty() || OwnAccessibleName().empty() || Decorative()) return TControl::AccessibleValue();
  const TColor rgb = Owner().Application().ColorToRGB(Color());
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(rgb & 0xFF),
                static_cast<unsigned>((rgb >> 8) & 0xFF), static_cast<unsigned>((rgb >> 16) & 0xFF));
  return text;
}

void TPanel::Repaint() { Peer()->Repaint(); }

}  // namespace platform
