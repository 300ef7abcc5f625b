#pragma once
// A TTimer as a Win32 timer of the main window: its ticks come through the message loop, also
// while a modal dialog or box runs its own.

#include "platform/Peers.h"
#include "platform/Timer.h"

#include <windows.h>

namespace platform::win32 {

class FormWindow;

class NativeTimer final : public TimerPeer {
 public:
  NativeTimer(FormWindow& form, TTimer& timer);
  ~NativeTimer() override;
  NativeTimer(const NativeTimer&) = delete;
  NativeTimer& operator=(const NativeTimer&) = delete;

  void Update() override;
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
  void Fire() { timer_.Tick(); }

 private:
  FormWindow& form_;
  TTimer& timer_;
};

}  // namespace platform::win32
