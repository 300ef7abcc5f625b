#pragma once
// What the desktop's screen cast hands over, read without the desktop: where each monitor's stream
// lies in the desktop's layout, the pointer on it, and one pixel of its frames.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/Graphics.h"
#include "platform/WinApi.h"

namespace platform::qt {

// The raw video formats taken, by their bytes' order in memory; the fourth byte is never read.
enum class PixelLayout { BGRx, RGBx, xRGB, xBGR };

struct StreamPlace {
  // In the desktop's logical layout, as the portal gives it, or as TakeFrameSize and
  // PlaceOnMonitors complete it.
  int X = 0, Y = 0, Width = 0, Height = 0;
  // The frames' pixels, once the stream has agreed on them; zero before.
  int FrameWidth = 0, FrameHeight = 0;
  // Whether the portal gave X and Y: xdg-desktop-portal-kde gives a monitor's size alone.
  bool Positioned = false;
};

// A monitor as the X server lays it out, in the desktop's logical pixels as XWayland has them.
struct MonitorArea {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

TColor DecodePixel(PixelLayout layout, const std::uint8_t* pixel);

// The frames' size, once the stream has agreed on it. A portal that gives no size shares the
// monitor unscaled; one whose size lies across the frames (KDE's gives a monitor turned a quarter
// the size of its mode, unturned) has it turned to lie as they do.
void TakeFrameSize(StreamPlace& place, int width, int height);

// The pointer in the desktop's logical layout, from its place on one stream's frame.
TPoint PointerOnDesktop(const StreamPlace& place, int frameX, int frameY);

// A physical screen point as a pixel of one stream's frame. Each monitor's physical area starts
// at its logical place times its own scale (frame size over logical size), which with one scale
// for the whole desktop is that scale times the logical layout.
struct FramePoint {
  std::size_t Stream = 0;
  int X = 0, Y = 0;
};
std::optional<FramePoint> FindFramePoint(std::span<const StreamPlace> places, int x, int y);

// Each stream the portal left unplaced takes the place of the X server's monitor of its size, where
// that monitor is the only one of the size that no placed stream lies on, and no other unplaced
// stream has the size too. Two alike monitors cannot be told apart by size: their streams stay at
// 0,0, as does a stream whose monitor X does not know.
void PlaceOnMonitors(std::span<StreamPlace> places, std::span<const MonitorArea> monitors);

// Whether the pointer's place on one stream may be told. It waits for the stream's first picture:
// a place shown over a colour not yet read would stay shown with the wrong colour, as the readout
// changes only when the place does. A compositor that shares the pointer but never draws its
// monitor into the stream (KWin on its virtual backend) would leave the place untold for ever, so
// a while after the pointer first came alone the picture is taken as missing, and the place told.
// A loaded mutter was seen to send a monitor's first picture 1.5 s after the pointer.
class PictureWait {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kPatience = std::chrono::seconds(3);

  void PointerCame(Clock::time_point now) {
    if (!picture_ && !pointerAloneSince_) pointerAloneSince_ = now;
  }
  void PictureCame() { picture_ = true; }
  bool PointerTold(Clock::time_point now) const { return picture_ || PictureMissing(now); }
  bool PictureMissing(Clock::time_point now) const {
    return !picture_ && pointerAloneSince_ && now - *pointerAloneSince_ >= kPatience;
  }

 private:
  bool picture_ = false;
  std::optional<Clock::time_point> pointerAloneSince_;
};

}  // namespace platform::qt
