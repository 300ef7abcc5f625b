#include "platform/qt/Pictures.h"

#include <QBitmap>
#include <QImage>

namespace platform::qt {

QPixmap TransparentPicture(const std::string& resource) {
  QImage image(QStringLiteral(":/") + QString::fromStdString(resource));
  if (image.isNull()) return {};
  QPixmap picture = QPixmap::fromImage(image);
  picture.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskOutColor)));
  return picture;
}

}  // namespace platform::qt
