#include "platform/Image.h"

#include "platform/Toolkit.h"

namespace platform {

TImage::TImage(TForm& owner, std::string name, std::string pictureResource)
    : TControl(owner, ControlKind::Image, std::move(name)), picture_(std::move(pictureResource)) {
  Attach(GetToolkit().CreatePeer(static_cast<TControl&>(*this)));
}

}  // namespace platform
