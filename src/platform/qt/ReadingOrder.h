#pragma once
// The form's surface as assistive technologies walk it: its controls in the form's reading order
// (TForm::ReadingOrder), the same as on Windows, then whatever else it holds. Qt would give them in
// the order they are stacked, which is not the order they are read.

#include <QAccessibleWidget>

#include "platform/Form.h"

namespace platform::qt {

class SurfaceAccessible final : public QAccessibleWidget {
 public:
  // `surface` holds the form's controls, until either goes.
  static void Register(QWidget& surface, const TForm& form);
  // The interface of a registered surface, else null.
  static QAccessibleInterface* For(QWidget* widget);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  SurfaceAccessible(QWidget* surface, const TForm& form) : QAccessibleWidget(surface), form_(form) {}
  QList<QWidget*> Children() const;
  const TForm& form_;
};

}  // namespace platform::qt
