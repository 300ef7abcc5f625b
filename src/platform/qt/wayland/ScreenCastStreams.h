#pragma once
// The screen cast's PipeWire video streams, one a monitor, on a thread of their own. That thread
// keeps each monitor's newest buffer and the pointer's newest place, and steers each stream's frame
// rate (ScreenCastRate); the user-interface thread reads them whenever it likes, without waiting on
// the compositor.
//
// No frame is copied: the newest buffer that holds a whole frame is kept out of the compositor's
// hands until a newer one comes, and a read takes its one pixel from it (ScreenCastBuffer).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include <spa/utils/hook.h>

#include "platform/qt/wayland/ScreenCastFrames.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_registry;

namespace platform::qt {

struct ScreenCastMonitor {
  std::uint32_t Node = 0;
  StreamPlace Place;  // its logical place; the frame size comes with the stream
};

// What ReadPointer knows of the pointer's place.
enum class PointerPlace {
  // Not yet known: no buffer has brought it yet (it comes only once the pointer moves), or its
  // monitor's first picture is still awaited (PictureWait).
  Waiting,
  // On a shared monitor: the place is given.
  Shared,
  // The newest buffer of every stream says the pointer is not on its monitor: it is on a monitor
  // that was not shared (or hidden by the desktop).
  Unshared,
};

// Each stream's newest word on the pointer: none yet, on its monitor, or off it.
enum class StreamNews { None, Here, Gone };
// The place from every stream's word: Shared on the stream that last said here (`holder`) once
// its picture is no longer awaited (`told`), Unshared once every stream says off.
PointerPlace PlaceOfPointer(std::span<const StreamNews> news, std::optional<std::size_t> holder, bool told);

class ScreenCastStreams {
 public:
  // Connects to the portal's PipeWire remote, taking over the descriptor. Monitors without a
  // position are placed on the desktop's monitors (PlaceOnMonitors).
  ScreenCastStreams(int remote, const std::vector<ScreenCastMonitor>& monitors,
                    std::vector<MonitorArea> desktopMonitors);
  ~ScreenCastStreams();
  ScreenCastStreams(const ScreenCastStreams&) = delete;
  ScreenCastStreams& operator=(const ScreenCastStreams&) = delete;

  // The pointer in the desktop's logical layout, given only when Shared.
  PointerPlace ReadPointer(TPoint& logical);
  // The desktop is taken as drawing no monitor into its streams: the pointer's has sent no picture
  // for a while (PictureWait), and no other ever has. A still monitor beside one that changes may
  // only have had nothing new to send.
  bool PictureMissing();
  // One pixel of the newest frame at physical coordinates, CLR_INVALID off every frame and while
  // the frames are not wanted.
  TColor Read(int x, int y);

  // The caller's say, on every tick: whether the tick reads the screen's pixels. While it does not
  // (the pointer over the program's own window, where XWayland gives the place and X11 the pixels),
  // the pointer's stream drops to a low rate (ScreenCastRate) and Read answers CLR_INVALID. The
  // streams are not paused: XWayland's place stays where the pointer left the window, and only the
  // streams tell that it has. Wanted at the start; a repeated say costs nothing.
  void SetWanted(bool wanted);

  // The sharing has really ended: the remote is gone, a stream is in error or unconnected, or a
  // shared monitor's node has been removed. Never for the renegotiations that change the
  // frame rate, though a stream passes through PAUSED for them.
  bool Failed() const { return failed_; }

 private:
  struct Stream;

  // On the loop thread, or with its lock held: each stream's rate for where the pointer is.
  void Steer();

  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_registry* registry_ = nullptr;
  spa_hook coreListener_{};
  spa_hook registryListener_{};
  std::vector<std::unique_ptr<Stream>> streams_;
  std::atomic<bool> failed_{false};
  const std::vector<MonitorArea> desktopMonitors_;

  // Under mutex_: every stream's place, frame and pointer news, and the pointer.
  std::mutex mutex_;
  std::vector<StreamPlace> places_;
  std::optional<std::size_t> pointerStream_;
  TPoint pointer_;
  bool anyPicture_ = false;
  bool wanted_ = true;
};

}  // namespace platform::qt
