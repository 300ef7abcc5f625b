#include "platform/qt/SpeedButtonWidget.h"

#include <QToolButton>

#include "platform/qt/Pictures.h"

namespace platform::qt {

SpeedButtonWidget::SpeedButtonWidget(FormWindow& form, TSpeedButton& button) : ChildPeer(form, button) {
  auto* native = new QToolButton;
  const QPixmap glyph = TransparentPicture(button.Glyph());
  native->setIcon(QIcon(glyph));
  native->setIconSize(glyph.size());
  native->setFocusPolicy(Qt::NoFocus);
  // Released inside, after the button has come up.
  QObject::connect(native, &QToolButton::clicked, [&button] { button.Click(); });
  Attach(native, Layer::Under);
}

}  // namespace platform::qt
