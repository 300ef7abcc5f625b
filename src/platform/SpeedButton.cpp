#include "platform/SpeedButton.h"

#include "platform/Toolkit.h"

namespace platform {

TSpeedButton::TSpeedButton(TForm& owner, std::string name, std::string glyphResource)
    : TControl(owner, std::move(name)), glyph_(std::move(glyphResource)) {
  Attach(GetToolkit().CreatePeer(*this));
}

}  // namespace platform
