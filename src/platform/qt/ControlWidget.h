#pragma once
// What every control's widget shares: its place on the form's surface, visibility, font,
// colours, hint, accessible name, focus reports and painting on demand.
//
// What assistive technologies (AT-SPI) see of each control:
//
//   control kind               role          name                          also
//   label                      label         its caption
//   panel with a click handler push button   its caption                   action "Press"
//   panel without one          panel         its caption, else its hint    description "#RRGGBB"
//                                                                          when it has no caption
//   edit                       text          its hint, else object name    text: the field's text
//   drop-down list             combo box     its selected item (Qt's own naming of a list)
//   picture button             push button   its hint, else object name
//   picture                    image         object name
//   the form                   frame         its caption
//
// Hints used as names lose their leading and trailing blanks. Every widget's object name is the
// control's name ("Edit1").

#include <QString>
#include <QWidget>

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
  virtual QString AccessibleName() const;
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

// The hint as a name, without its blanks; the control's name when it has none.
QString HintOrName(const TControl& control);

}  // namespace platform::qt
