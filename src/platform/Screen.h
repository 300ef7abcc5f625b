#pragma once
// The primary display, as a whole (not its work area).

namespace platform {

class Toolkit;

class TScreen {
 public:
  explicit TScreen(Toolkit& toolkit) : toolkit_(toolkit) {}
  int Width() const;
  int Height() const;

 private:
  Toolkit& toolkit_;
};

}  // namespace platform
