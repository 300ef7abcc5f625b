#include "platform/Timer.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Toolkit.h"

namespace platform {

TTimer::TTimer(TForm& owner, std::string name) : owner_(owner), name_(std::move(name)) {
  peer_ = owner_.Application().GetToolkit().CreatePeer(*this);
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  peer_->Update();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  peer_->Update();
}

void TTimer::Tick() {
  owner_.Application().HandleEvent([this] {
    if (enabled_ && OnTimer) OnTimer();
  });
}

}  // namespace platform
