#pragma once
// A label: as large as its text, on the form's colour when transparent, else on its own.

#include "platform/Label.h"
#include "platform/Peers.h"
#include "platform/win32/ChildWindow.h"

namespace platform::win32 {

class LabelWindow final : public ChildPeer<ControlPeer> {
 public:
  LabelWindow(FormWindow& form, TLabel& label);
  bool ShowsFormBackground() const override { return label_.Transparent(); }

 private:
  void Mirror(Property property) override;
  void Paint(HDC dc, const RECT& client) override;
  TSize NativeSize() override;
  bool OnFormColour() const;

  TLabel& label_;
};

}  // namespace platform::win32
