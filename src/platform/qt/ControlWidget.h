#pragma once
// What every control's widget shares: its place on the form's surface, visibility, font,
// colours, hint, what assistive technologies (AT-SPI) see of it, focus reports and painting on
// demand.
//
// The control gives the name, description, role, value and labelling label (see TControl), the
// same as on Windows. Qt's own interfaces show the fields, the picture button and the picture;
// the displays (labels, panels) and the drop-down list get a ControlAccessible, because Qt has
// no value for the first and names the second by its item on Linux:
//
//   control kind               role          text interface (read as the value)   also
//   label                      label         its value, else its caption           "label for" its field
//   panel with a click handler push button   its value, else its caption           action "Press"
//   toggle panel               check box,    none                                  action "Press"
//                              checked while its mode is on (AT-SPI has Qt 6.4 no toggle button)
//   panel without one          panel         its value: its text, or its colour
//                                            as "#RRGGBB" when it has no caption
//   edit                       text          the field's text (FieldAccessible)    "labelled by" a label
//   drop-down list             combo box     its selected item; its items are its  "labelled by" a label
//                                            children, the selected one selected
//   picture button             push button   none                                  action "Press"
//   picture                    image         no name: it only decorates
//   the form                   frame         its caption; its icon name is the application title
//
// The form's surface gives its controls in reading order (TForm::ReadingOrder). Every widget's
// object name is the control's name ("Edit1").

#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

#include <vector>

#include "platform/Control.h"
#include "platform/Peers.h"

namespace platform::qt {

class FormWindow;

class ControlWidget {
 public:
  ControlWidget(FormWindow& form, TControl& control) : form_(form), control_(control) {}
  virtual ~ControlWidget();
  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;

  static ControlWidget* Of(const TControl& control);
  QWidget* Widget() const { return widget_; }
  // Gives the widgets that ControlAccessible describes their interface, every single-line field
  // a FieldAccessible, and each form's surface its reading order.
  static void InstallAccessibility();

 protected:
  // Where a control's widget lies among its siblings: the labels and pictures under the
  // panels, fields and lists wherever they overlap.
  enum class Layer { Under, Over };
  // Makes `widget` the control's, on the form's surface, and mirrors every property onto it.
  void Attach(QWidget* widget, Layer layer);
  virtual void Mirror(Property property);
  // The kind's own font colour and background on the widget's palette.
  virtual void ApplyColors() {}
  virtual QSize NativeSize() const { return {control_.Width(), control_.Height()}; }
  // The name, description and labelling label on the widget; a change of what a display shows
  // reported to the assistive technologies that listen.
  void MirrorAccessibility();
  void Place();
  void RepaintNow();
  void TakeFocus();
  // The widget took the keyboard focus.
  void FocusGained();
  QColor QtColor(TColor color) const;

  FormWindow& form_;
  TControl& control_;
  QWidget* widget_ = nullptr;
};

// A ControlWidget as the peer the toolkit asks for.
template <class Peer>
class ChildPeer : public Peer, public ControlWidget {
 public:
  using ControlWidget::ControlWidget;
  void Update(Property property) override { Mirror(property); }
  void Repaint() override { RepaintNow(); }
  void SetFocus() override { TakeFocus(); }
};

class ControlAccessible;

// A widget of ours that ControlAccessible describes: a label's, a panel's, the list's.
class DescribedWidget {
 public:
  explicit DescribedWidget(TControl& control) : control_(control) {}
  virtual ~DescribedWidget() = default;
  TControl& Control() const { return control_; }
  // Its interface, once an assistive technology has asked for it; Qt deletes it with the widget.
  ControlAccessible* Accessible() const { return accessible_; }

 private:
  friend class ControlAccessible;
  TControl& control_;
  ControlAccessible* accessible_ = nullptr;
};

// A control as the program describes it, where Qt's own interface for the widget would not.
// What it shows is a read-only text: its value, or else its caption.
class ControlAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  ControlAccessible(QWidget* widget, DescribedWidget& described);
  ~ControlAccessible() override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  // A list's items.
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text kind) const override;
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match = QAccessible::AllRelations) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;
  // Tells the listeners what the control now shows, if that changed.
  void ShownChanged();
  // The control is going: the widget's last events, as it is deleted, find no control to ask.
  void Forget() { control_ = nullptr; }

  // ---- QAccessibleTextInterface, read only ----
  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
  int characterCount() const override { return static_cast<int>(Shown().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override;

 private:
  QString Shown() const;
  // A panel is pressed by the program: Qt's own buttons press themselves.
  bool Pressable() const {
    return control_ && (control_->Role() == AccessibleRole::Button || control_->Role() == AccessibleRole::ToggleButton);
  }

  class Item;
  // The list's items, made at the first request; the cache owns them by their ids.
  const std::vector<QAccessible::Id>& Items() const;

  TControl* control_;
  QString shown_;  // as last reported
  bool checked_ = false;  // as last reported
  mutable std::vector<QAccessible::Id> items_;
};

}  // namespace platform::qt
