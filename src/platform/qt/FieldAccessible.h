#pragma once
// What assistive technologies read of a single-line field, the program's own and those of Qt's
// colour dialog (its line edit, and its spin boxes, each a field with a value): Qt's own interface
// for it, but for the text around an offset (see TextBoundaries.h), which hangs the program in
// Qt 6.4. Qt's interfaces are private to Qt, so this one stands in for them whole.

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace platform::qt {

class FieldAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface,
                              public QAccessibleValueInterface {
 public:
  explicit FieldAccessible(QLineEdit* field);
  // A spin box, read through the field it holds; null when it holds none.
  static FieldAccessible* ForSpinBox(QAbstractSpinBox* box);

  QAccessible::State state() const override;
  QString text(QAccessible::Text kind) const override;
  void setText(QAccessible::Text kind, const QString& text) override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // ---- QAccessibleTextInterface ----
  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override;
  void addSelection(int start, int end) override;
  void removeSelection(int index) override;
  void setSelection(int index, int start, int end) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int start, int end) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int start, int end) override;
  QString attributes(int offset, int* start, int* end) const override;

  // ---- QAccessibleEditableTextInterface ----
  void deleteText(int start, int end) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int start, int end, const QString& text) override;

  // ---- QAccessibleValueInterface, a spin box's ----
  QVariant currentValue() const override { return widget()->property("value"); }
  void setCurrentValue(const QVariant& value) override { widget()->setProperty("value", value); }
  QVariant maximumValue() const override { return widget()->property("maximum"); }
  QVariant minimumValue() const override { return widget()->property("minimum"); }
  QVariant minimumStepSize() const override { return widget()->property("singleStep"); }

 private:
  FieldAccessible(QWidget* widget, QLineEdit* field, QAccessible::Role role);
  QLineEdit* Field() const { return field_; }
  // What a reader may read: a password field shows its mask.
  QString Shown() const { return Field()->displayText(); }
  int Clamped(int offset) const;
  QLineEdit* field_;
};

}  // namespace platform::qt
