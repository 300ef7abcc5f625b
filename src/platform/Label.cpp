#include "platform/Label.h"

#include "platform/Toolkit.h"

namespace platform {

TLabel::TLabel(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  Attach(GetToolkit().CreatePeer(*this));
}

void TLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Changed(Property::Transparent);
}

}  // namespace platform
