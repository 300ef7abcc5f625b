#pragma once
// A raised picture button that never takes the focus.

#include "platform/SpeedButton.h"
#include "platform/qt/ControlWidget.h"

namespace platform::qt {

class SpeedButtonWidget final : public ChildPeer<ControlPeer> {
 public:
  SpeedButtonWidget(FormWindow& form, TSpeedButton& button);
};

}  // namespace platform::qt
