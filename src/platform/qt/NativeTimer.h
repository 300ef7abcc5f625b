#pragma once
// A timer as a QTimer: its ticks come through the event loop, nested ones included.

#include <QTimer>

#include "platform/Peers.h"
#include "platform/Timer.h"

namespace platform::qt {

class NativeTimer final : public TimerPeer {
 public:
  explicit NativeTimer(TTimer& timer);
  // Setting a timer that runs already starts its interval again.
  void Update() override;

 private:
  TTimer& timer_;
  QTimer native_;
};

}  // namespace platform::qt
