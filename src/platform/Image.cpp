#include "platform/Image.h"

#include "platform/Toolkit.h"

namespace platform {

TImage::TImage(TForm& owner, std::string name, std::string pictureResource)
    : TControl(owner, std::move(name)), picture_(std::move(pictureResource)) {
  Attach(GetToolkit().CreatePeer(*this));
}

}  // namespace platform
