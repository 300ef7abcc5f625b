#pragma once
// A panel: raised bevel, centred caption inside its border width, clicked with the left button.
// It never takes the focus.

#include "platform/Panel.h"
#include "platform/qt/ControlWidget.h"

namespace platform::qt {

class PanelWidget final : public ChildPeer<ControlPeer> {
 public:
  PanelWidget(FormWindow& form, TPanel& panel);
  // Lets assistive technologies see panels with a click handler as buttons.
  static void InstallAccessibility();

 private:
  class Face;
  class Accessible;
  void Mirror(Property property) override;
  QString AccessibleName() const override;
  QString AccessibleDescription() const;

  TPanel& panel_;
};

}  // namespace platform::qt
