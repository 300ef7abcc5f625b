#include "platform/qt/ControlWidget.h"

#include "platform/Form.h"
#include "platform/qt/Appearance.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/ScreenPixels.h"

namespace platform::qt {

ControlWidget::~ControlWidget() { delete widget_; }

ControlWidget* ControlWidget::Of(const TControl& control) { return dynamic_cast<ControlWidget*>(control.Peer()); }

void ControlWidget::Attach(QWidget* widget, Layer layer) {
  widget_ = widget;
  widget_->setParent(form_.Surface());
  widget_->setObjectName(QString::fromStdString(control_.Name()));
  widget_->setFont(NativeFont(control_.Font()));
  widget_->setToolTip(QString::fromStdString(control_.Hint()));
  widget_->setAccessibleName(AccessibleName());
  ApplyColors();
  Place();
  if (layer == Layer::Under) {
    widget_->lower();
  } else {
    widget_->raise();
  }
  widget_->setVisible(control_.Visible());
}

void ControlWidget::Place() {
  const QSize size = NativeSize();
  widget_->setGeometry(control_.Left(), control_.Top(), size.width(), size.height());
}

void ControlWidget::Mirror(Property property) {
  switch (property) {
    case Property::Bounds:
      Place();
      break;
    case Property::Visible:
      widget_->setVisible(control_.Visible());
      break;
    case Property::Text:
      widget_->setAccessibleName(AccessibleName());
      widget_->update();
      break;
    case Property::Font:
      widget_->setFont(NativeFont(control_.Font()));
      ApplyColors();
      Place();
      break;
    case Property::Color:
      ApplyColors();
      widget_->update();
      break;
    case Property::Hint:
      widget_->setToolTip(QString::fromStdString(control_.Hint()));
      widget_->setAccessibleName(AccessibleName());
      break;
    case Property::Transparent:
    case Property::BorderWidth:
      ApplyColors();
      widget_->update();
      break;
    case Property::Items:
    case Property::ItemIndex:
    case Property::ItemHeight:
      break;
  }
}

QString ControlWidget::AccessibleName() const { return HintOrName(control_); }

// Painted into the window and sent to the display before a handler that blocks goes on.
void ControlWidget::RepaintNow() {
  widget_->repaint();
  FlushDisplay();
}

void ControlWidget::TakeFocus() { widget_->setFocus(Qt::OtherFocusReason); }

void ControlWidget::FocusGained() { form_.Form().FocusChangedNatively(&control_); }

QColor ControlWidget::QtColor(TColor color) const { return NativeColor(control_.Owner().Application(), color); }

QString HintOrName(const TControl& control) {
  const QString hint = QString::fromStdString(control.Hint()).trimmed();
  return hint.isEmpty() ? QString::fromStdString(control.Name()) : hint;
}

}  // namespace platform::qt
