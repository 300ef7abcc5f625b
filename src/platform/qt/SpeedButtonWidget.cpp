#include "platform/qt/SpeedButtonWidget.h"

#include <QToolButton>

#include "platform/qt/Pictures.h"

namespace platform::qt {

namespace {

// Described by the program: a reader's press must return before the palette's dialog opens,
// where Qt's own button would press itself inside the request.
class Button final : public QToolButton, public DescribedWidget {
 public:
  explicit Button(TSpeedButton& button) : DescribedWidget(button) {}
};

}  // namespace

SpeedButtonWidget::SpeedButtonWidget(FormWindow& form, TSpeedButton& button) : ChildPeer(form, button) {
  auto* native = new Button(button);
  const QPixmap glyph = TransparentPicture(button.Glyph());
  native->setIcon(QIcon(glyph));
  native->setIconSize(glyph.size());
  native->setFocusPolicy(Qt::NoFocus);
  // Released inside, after the button has come up.
  QObject::connect(native, &QToolButton::clicked, [&button] { button.Click(); });
  Attach(native, Layer::Under);
}

}  // namespace platform::qt
