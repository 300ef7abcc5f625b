#include "platform/qt/NativeTimer.h"

namespace platform::qt {

NativeTimer::NativeTimer(TTimer& timer) : timer_(timer) {
  QObject::connect(&native_, &QTimer::timeout, [this] { timer_.Tick(); });
  Update();
}

void NativeTimer::Update() {
  if (timer_.Enabled() && timer_.Interval() > 0) {
    native_.start(static_cast<int>(timer_.Interval()));
  } else {
    native_.stop();
  }
}

}  // namespace platform::qt
