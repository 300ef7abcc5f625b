#pragma once
// The screen cast's PipeWire video streams, one a monitor, on a thread of their own. That thread
// only keeps each monitor's newest frame and the pointer's newest place; the user-interface
// thread reads them whenever it likes, without waiting on the compositor.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/qt/wayland/ScreenCastFrames.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;

namespace platform::qt {

struct ScreenCastMonitor {
  std::uint32_t Node = 0;
  StreamPlace Place;  // its logical place; the frame size comes with the stream
};

class ScreenCastStreams {
 public:
  // Connects to the portal's PipeWire remote, taking over the descriptor. Monitors without a
  // position are placed on the desktop's monitors (PlaceOnMonitors).
  ScreenCastStreams(int remote, const std::vector<ScreenCastMonitor>& monitors,
                    std::vector<MonitorArea> desktopMonitors);
  ~ScreenCastStreams();
  ScreenCastStreams(const ScreenCastStreams&) = delete;
  ScreenCastStreams& operator=(const ScreenCastStreams&) = delete;

  // False until the pointer's place first comes with a buffer, which it does only once it moves,
  // and until the monitor it is on has sent a picture or is taken as sending none (PictureWait).
  bool ReadPointer(TPoint& logical);
  // The desktop is taken as drawing no monitor into its streams: the pointer's has sent no picture
  // for a while (PictureWait), and no other ever has. A still monitor beside one that changes may
  // only have had nothing new to send.
  bool PictureMissing();
  // One pixel of the newest frame at physical coordinates, CLR_INVALID off every frame.
  TColor Read(int x, int y);
  // The remote or a stream has gone, or never came.
  bool Failed() const { return failed_; }

 private:
  struct Stream;

  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  std::vector<std::unique_ptr<Stream>> streams_;
  std::atomic<bool> failed_{false};
  const std::vector<MonitorArea> desktopMonitors_;

  // Under mutex_: every frame, its place, and the pointer.
  std::mutex mutex_;
  std::vector<StreamPlace> places_;
  std::optional<std::size_t> pointerStream_;
  TPoint pointer_;
  bool anyPicture_ = false;
};

}  // namespace platform::qt
