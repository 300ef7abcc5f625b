#include "platform/qt/Pictures.h"

#include <QImage>

namespace platform::qt {

QPixmap TransparentPicture(const std::string& resource) {
  QImage image(QStringLiteral(":/") + QString::fromStdString(resource));
  if (image.isNull()) return {};
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb transparent = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
    }
  }
  return QPixmap::fromImage(image);
}

}  // namespace platform::qt
