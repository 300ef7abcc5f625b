#pragma once
// A raised, bevelled panel with a centred caption.

#include "platform/Control.h"

namespace platform {

class TPanel : public TControl {
 public:
  TPanel(TForm& owner, std::string name);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);
  // Paint the caption now: a handler that then blocks would otherwise hide the change.
  void Repaint();

 private:
  int borderWidth_ = 0;
};

}  // namespace platform
