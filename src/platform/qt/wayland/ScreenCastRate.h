#pragma once
// How many frames a second each monitor's stream asks the compositor for. Without a GPU every frame
// is a software copy of the whole monitor, and the compositor sends one whenever anything on it is
// drawn, up to the rate asked for: so the rate is the stream's cost. The tick reads ten times a
// second, and only the pixel under the pointer.

namespace platform::qt {

// Where the pointer is, as one stream sees it.
enum class PointerOn {
  NoStream,  // no stream holds it: not yet moved, or on a monitor that was not shared
  ThisStream,
  AnotherStream,
};

inline constexpr int kFullRate = 10;
// The pointer over the program's own window, where the tick reads no frame: XWayland gives its
// place there, but not its leaving, which only the stream tells, within half a second.
inline constexpr int kOwnWindowRate = 2;

// `wanted` is false while the tick reads nothing of the screen. A lower rate while the pointer
// rests was measured and left: the first move after a rest waits for the next frame the rate
// allows (300 ms instead of 100 at 4 frames a second), and the rate changes back cost the moves
// after it too, while a still screen costs nothing at any rate. The monitors without the pointer
// stay at the full rate as well: KWin was seen to lose the pointer's arrival on a monitor whose
// stream was renegotiating its rate just then, and at a low rate the pointer's arrival on another
// monitor would wait for that monitor's next frame.
constexpr int FramesPerSecond(bool wanted, PointerOn pointer) {
  return pointer == PointerOn::ThisStream && !wanted ? kOwnWindowRate : kFullRate;
}

}  // namespace platform::qt
