#pragma once
// The X11 screen as the sampling tick reads it: the pointer's position and one pixel at a time,
// over a connection of its own rather than Qt's. A reply on Qt's connection passes through Qt's
// event reader thread, which wakes the main thread for each one; a private connection is read
// by the thread that asks, with nothing else woken.

#include <cstdint>
#include <vector>

#include "platform/Graphics.h"
#include "platform/qt/wayland/ScreenCastFrames.h"

struct xcb_connection_t;

namespace platform::qt {

class ScreenPixels {
 public:
  ScreenPixels() = default;
  ScreenPixels(const ScreenPixels&) = delete;
  ScreenPixels& operator=(const ScreenPixels&) = delete;
  ~ScreenPixels();

  // The pointer in the toolkit's logical pixels, exactly as QCursor::pos gives it (Qt's own
  // answer when X cannot give one, as on the offscreen platform of the tests).
  bool ReadPointer(TPoint& logical);
  // The same, but false where the X server places the pointer over none of its windows. Rootless
  // XWayland does so while the pointer is over the desktop's own windows, where it no longer sees
  // the pointer and keeps the last place it saw.
  bool ReadPointerOverWindow(TPoint& logical);
  // The colour of one pixel of the screen at physical coordinates: the root window's, else (where
  // the root window refuses, as under rootless XWayland) the topmost X11 window's there; or
  // CLR_INVALID off the screen or without an X display.
  TColor Read(int x, int y);

 private:
  bool Connect();
  void QueryPointer(TPoint& logical, bool& overWindow);
  TColor ReadWindowAt(int x, int y);
  TColor ReadWindow(std::uint32_t window, int x, int y);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  int bitsPerPixel_ = 0;
  bool lsbFirst_ = true;
  std::uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
  bool tried_ = false;
};

// The X server's monitors (RandR 1.5), read once over Qt's connection: under XWayland, the desktop's
// own layout. None without X or that RandR.
std::vector<MonitorArea> XMonitors();

// Sends what has been drawn to the X server now, as the next events may be long in coming.
void FlushDisplay();

}  // namespace platform::qt
