#include "platform/Panel.h"

#include "platform/Toolkit.h"

namespace platform {

TPanel::TPanel(TForm& owner, std::string name) : TControl(owner, ControlKind::Panel, std::move(name)) {
  Attach(GetToolkit().CreatePeer(static_cast<TControl&>(*this)));
}

void TPanel::SetBorderWidth(int width) {
  if (width == borderWidth_) return;
  borderWidth_ = width;
  Changed(Property::Bounds);
}

void TPanel::Repaint() { Peer()->Repaint(); }

}  // namespace platform
