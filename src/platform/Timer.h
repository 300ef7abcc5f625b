#pragma once
// A timer whose ticks arrive on the user-interface thread through the message loop.

#include <functional>
#include <memory>
#include <string>

#include "platform/Peers.h"

namespace platform {

class TForm;

class TTimer {
 public:
  TTimer(TForm& owner, std::string name);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  TForm& Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  std::function<void()> OnTimer;

  // Backend side: one tick, through the application's default error handling.
  void Tick();

 private:
  TForm& owner_;
  std::string name_;
  unsigned interval_ = 1000;
  bool enabled_ = false;
  std::unique_ptr<TimerPeer> peer_;
};

}  // namespace platform
