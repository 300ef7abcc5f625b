#include "platform/qt/Hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace platform::qt {

// Qt waits for the style's wake-up delay before it asks a widget for its tooltip. The next hint,
// once one has shown, follows after Qt's own short pause (20 ms), close to the 50 ms asked.
class Hints::Style final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return settings.Pause;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
  HintSettings settings;
};

// Qt's own tooltip stays up for a time that grows with its text; the hide pause is fixed.
class Hints::Filter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!settings.Show) return true;
    if (widget->toolTip().isEmpty()) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), settings.HidePause);
    return true;
  }
  HintSettings settings;
};

Hints::Hints() : style_(new Style), filter_(std::make_unique<Filter>()) {
  QApplication::setStyle(style_);
  qApp->installEventFilter(filter_.get());
}

Hints::~Hints() {
  if (qApp) qApp->removeEventFilter(filter_.get());
}

void Hints::Apply(const HintSettings& settings) {
  style_->settings = settings;
  filter_->settings = settings;
}

}  // namespace platform::qt
