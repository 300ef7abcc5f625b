#pragma once
// A panel: raised bevel, a gap of its border width inside it, and the caption centred.

#include "platform/Panel.h"
#include "platform/Peers.h"
#include "platform/win32/ChildWindow.h"

namespace platform::win32 {

class PanelWindow final : public ChildPeer<ControlPeer> {
 public:
  PanelWindow(FormWindow& form, TPanel& panel);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client) override;

  TPanel& panel_;
};

}  // namespace platform::win32
