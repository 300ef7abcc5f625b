#pragma once
// A picture stretched to the control, the form's colour showing around its shape.

#include "platform/Image.h"
#include "platform/Peers.h"
#include "platform/win32/ChildWindow.h"
#include "platform/win32/Picture.h"

namespace platform::win32 {

class ImageWindow final : public ChildPeer<ControlPeer> {
 public:
  ImageWindow(FormWindow& form, TImage& image);
  bool ShowsFormBackground() const override { return true; }

 private:
  void Paint(HDC dc, const RECT& client) override;

  Picture picture_;
};

}  // namespace platform::win32
