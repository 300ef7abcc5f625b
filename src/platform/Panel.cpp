#include "platform/Panel.h"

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

void TPanel::Repaint() { Peer()->Repaint(); }

}  // namespace platform
