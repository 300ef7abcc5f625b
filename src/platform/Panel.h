#pragma once
// A raised, bevelled panel with a centred caption.

#include "platform/Control.h"

namespace platform {

class TPanel : public TControl {
 public:
  TPanel(TForm& owner, std::string name);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);
  // A panel that reacts to clicks is a button; one that switches a mode, a toggle button.
  AccessibleRole Role() const override;
  // A panel without a caption is a colour swatch: its colour is what it holds, as "#RRGGBB". A
  // toggle's caption is the mode a press switches to: its state says which mode is on.
  std::string AccessibleValue() const override;
  // Makes the panel a toggle button, pressed or not.
  void SetToggleState(bool pressed);
  bool Checked() const override { return pressed_; }
  // Paint the caption now: a handler that then blocks would otherwise hide the change.
  void Repaint();

 private:
  int borderWidth_ = 0;
  bool toggle_ = false;
  bool pressed_ = false;
};

}  // namespace platform
