#include "platform/qt/ImageWidget.h"

#include <QLabel>

#include "platform/qt/Pictures.h"

namespace platform::qt {

ImageWidget::ImageWidget(FormWindow& form, TImage& image) : ChildPeer(form, image) {
  auto* native = new QLabel;
  native->setPixmap(TransparentPicture(image.Picture()));
  native->setScaledContents(true);
  Attach(native, Layer::Under);
}

}  // namespace platform::qt
