#pragma once
// A picture stretched to the control, the form's background showing around its shape.

#include "platform/Image.h"
#include "platform/qt/ControlWidget.h"

namespace platform::qt {

class ImageWidget final : public ChildPeer<ControlPeer> {
 public:
  ImageWidget(FormWindow& form, TImage& image);

 private:
  QString AccessibleName() const override { return QString::fromStdString(control_.Name()); }
};

}  // namespace platform::qt
