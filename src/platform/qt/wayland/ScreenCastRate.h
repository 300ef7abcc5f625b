#pragma once
// How many frames a second each monitor's stream asks the compositor for. Without a GPU every frame
// is a software copy of the whole monitor, and the compositor sends one whenever anything on it is
// drawn, up to the rate asked for: so the rate is the stream's cost. The tick reads ten times a
// second, and only the pixel under the pointer.

namespace platform::qt {

// Where the pointer is, as one stream sees it.
enum class PointerOn {
  NoStream,       // no stream holds it: not yet moved, just back from a pause, or on a monitor not shared
  ThisStream,
  AnotherStream,
};

inline constexpr int kFullRate = 10;
// A screen that changes under a resting pointer still shows within a quarter of a second, and the
// first move after a rest comes as quickly, as the pointer's place comes with the frames.
inline constexpr int kRestingRate = 4;
// The pointer over the program's own window, where the tick reads no frame: XWayland gives its
// place there, but not its leaving, which only the stream tells, within half a second.
inline constexpr int kOwnWindowRate = 2;

// `wanted` is false while the tick reads nothing of the screen. The monitors without the pointer
// stay at the full rate: KWin was seen to lose the pointer's arrival on a monitor whose stream was
// renegotiating its rate just then, and a pointer on no stream may come back on any of them.
constexpr int FramesPerSecond(bool wanted, PointerOn pointer, bool moving) {
  switch (pointer) {
    case PointerOn::ThisStream:
      return !wanted ? kOwnWindowRate : moving ? kFullRate : kRestingRate;
    case PointerOn::AnotherStream:
    case PointerOn::NoStream:
      break;
  }
  return kFullRate;
}

}  // namespace platform::qt
