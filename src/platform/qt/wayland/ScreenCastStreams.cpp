#include "platform/qt/wayland/ScreenCastStreams.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include "platform/qt/wayland/ScreenCastBuffer.h"
#include "platform/qt/wayland/ScreenCastRate.h"

namespace platform::qt {

namespace {

// The pointer comes with its picture, which mutter sends only when that picture may be as large
// as 1024 × 1024: a smaller limit gave buffers without the pointer at all.
constexpr std::uint32_t CursorMetaSize(std::uint32_t side) {
  return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + side * side * 4;
}

// The formats taken, at most `rate` frames a second: the compositor sends no more than that.
const spa_pod* EnumFormat(spa_pod_builder& builder, int rate) {
  spa_rectangle size{1280, 800}, smallest{1, 1}, largest{kLargestSide, kLargestSide};
  spa_fraction any{0, 1}, most{static_cast<std::uint32_t>(rate), 1};
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx,
                             SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBA,
                             SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_ABGR),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
      SPA_POD_Fraction(&any), SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&most, &any, &most)));
}

}  // namespace

struct ScreenCastStreams::Stream {
  ScreenCastStreams* owner = nullptr;
  std::size_t index = 0;
  std::uint32_t node = 0;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  // On the loop thread: the rate the format was last offered with.
  int rate = kFullRate;

  // Under the owner's mutex.
  StreamFormat format;
  // The newest whole frame, and the buffer it lies in, held until a newer one comes. A frame in a
  // memory file is read through a copy of the file's descriptor: a buffer taken back by the stream
  // (a renegotiation) leaves its frame readable until the next, so a rate change never blanks the
  // readout, and the compositor no longer draws into it.
  pw_buffer* held = nullptr;
  std::optional<FrameBytes> frame;
  int keptFile = -1;
  StreamNews news = StreamNews::None;
  PictureWait wait;

  // A renegotiation passes through PAUSED: only an error or a lost connection ends the sharing
  // here; a removed node is seen by the registry.
  static void StateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
      static_cast<Stream*>(data)->owner->failed_ = true;
    }
  }

  static void ParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    if (id == SPA_PARAM_Format && param) static_cast<Stream*>(data)->FormatChosen(param);
  }

  static void RemoveBuffer(void* data, pw_buffer* buffer) { static_cast<Stream*>(data)->Removed(buffer); }

  static void Process(void* data) { static_cast<Stream*>(data)->TakeBuffers(); }

  static const pw_stream_events& Events() {
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = &StateChanged;
      e.param_changed = &ParamChanged;
      e.remove_buffer = &RemoveBuffer;
      e.process = &Process;
      return e;
    }();
    return events;
  }

  void FormatChosen(const spa_pod* param) {
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    spa_video_info_raw info{};
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
        mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0) {
      return;
    }
    // Read as the integer it came as: a value outside the enum is no format of ours.
    const StreamFormat chosen{static_cast<std::uint32_t>(info.format), info.size.width, info.size.height};
    if (!Readable(chosen)) return;
    {
      const std::lock_guard lock(owner->mutex_);
      format = chosen;
      TakeFrameSize(owner->places_[index], static_cast<int>(chosen.Width), static_cast<int>(chosen.Height));
      // Streams without a position are placed by their size, which is sure only once their frames have come.
      if (std::all_of(owner->places_.begin(), owner->places_.end(),
                      [](const StreamPlace& place) { return place.FrameWidth > 0; })) {
        PlaceOnMonitors(owner->places_, owner->desktopMonitors_);
      }
    }
    std::uint8_t buffer[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[2];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
        // One buffer is held for the reads; the compositor keeps at least one to draw into.
        SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(3, 2, 4), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size, SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64), CursorMetaSize(1), CursorMetaSize(1024))));
    pw_stream_update_params(stream, params, 2);
  }

  // Every waiting buffer in turn: the pointer may come alone, between two frames.
  void TakeBuffers() {
    bool steer = false;
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream)) {
      pw_buffer* done = Take(buffer, steer);
      if (done) pw_stream_queue_buffer(stream, done);
    }
    if (steer) owner->Steer();
  }

  // The buffer to hand back: this one, or the one it replaces as the newest frame.
  pw_buffer* Take(pw_buffer* buffer, bool& steer) {
    const std::lock_guard lock(owner->mutex_);
    const auto now = PictureWait::Clock::now();
    if (const std::optional<PointerNews> pointer = PointerIn(*buffer->buffer, format)) {
      const bool ours = owner->pointerStream_ == index;
      if (pointer->Here) {
        owner->pointer_ = PointerOnDesktop(owner->places_[index], pointer->X, pointer->Y);
        owner->pointerStream_ = index;
        if (!ours) steer = true;
        news = StreamNews::Here;
        wait.PointerCame(now);
      } else {
        news = StreamNews::Gone;
        if (ours) {
          owner->pointerStream_.reset();
          steer = true;
        }
      }
    }
    std::optional<FrameBytes> bytes = FrameIn(*buffer->buffer, format);
    if (!bytes) return buffer;
    // The stream closes a buffer's descriptor when it takes the buffer back, which a renegotiation
    // does before the next frame comes.
    const int file = bytes->File >= 0 ? ::fcntl(bytes->File, F_DUPFD_CLOEXEC, 0) : -1;
    if (bytes->File >= 0 && file < 0) return buffer;
    bytes->File = file;
    pw_buffer* previous = held;
    held = buffer;
    frame = bytes;
    DropKeptFile();
    keptFile = file;
    wait.PictureCame();
    owner->anyPicture_ = true;
    return previous;
  }

  void Removed(pw_buffer* buffer) {
    const std::lock_guard lock(owner->mutex_);
    if (buffer != held) return;
    held = nullptr;
    // Memory the stream frees cannot be kept; a memory file can, through the copy of its descriptor.
    if (frame && frame->Memory) frame.reset();
  }

  void DropKeptFile() {
    if (keptFile >= 0) ::close(keptFile);
    keptFile = -1;
  }

  // With the loop's lock held, outside the owner's mutex: the stream may call back at once. The
  // format is offered again with the new rate, and the compositor renegotiates.
  void Apply(int wantedRate) {
    if (wantedRate == rate) return;
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* format = EnumFormat(builder, wantedRate);
    pw_stream_update_params(stream, &format, 1);
    rate = wantedRate;
  }
};

ScreenCastStreams::ScreenCastStreams(int remote, const std::vector<ScreenCastMonitor>& monitors,
                                     std::vector<MonitorArea> desktopMonitors)
    : desktopMonitors_(std::move(desktopMonitors)) {
  pw_init(nullptr, nullptr);
  for (const ScreenCastMonitor& monitor : monitors) places_.push_back(monitor.Place);
  loop_ = pw_thread_loop_new("tambrel-screencast", nullptr);
  context_ = loop_ ? pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0) : nullptr;
  if (!context_ || pw_thread_loop_start(loop_) < 0) {
    ::close(remote);
    failed_ = true;
    return;
  }
  pw_thread_loop_lock(loop_);
  core_ = pw_context_connect_fd(context_, remote, nullptr, 0);
  if (!core_) failed_ = true;
  if (core_) {
    // The remote gone (the compositor's PipeWire ended, or the portal closed it).
    static const pw_core_events coreEvents = [] {
      pw_core_events e{};
      e.version = PW_VERSION_CORE_EVENTS;
      e.error = [](void* data, std::uint32_t id, int, int res, const char*) {
        if (id == PW_ID_CORE && res == -EPIPE) static_cast<ScreenCastStreams*>(data)->failed_ = true;
      };
      return e;
    }();
    pw_core_add_listener(core_, &coreListener_, &coreEvents, this);
    // A shared monitor's node removed: the desktop has ended that sharing.
    static const pw_registry_events registryEvents = [] {
      pw_registry_events e{};
      e.version = PW_VERSION_REGISTRY_EVENTS;
      e.global_remove = [](void* data, std::uint32_t id) {
        auto* self = static_cast<ScreenCastStreams*>(data);
        for (const auto& stream : self->streams_) {
          if (stream->node == id) self->failed_ = true;
        }
      };
      return e;
    }();
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (registry_) pw_registry_add_listener(registry_, &registryListener_, &registryEvents, this);
  }
  for (std::size_t i = 0; core_ && i < monitors.size(); ++i) {
    auto stream = std::make_unique<Stream>();
    stream->owner = this;
    stream->index = i;
    stream->node = monitors[i].Node;
    stream->stream = pw_stream_new(core_, "tambrel",
                                   pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                     PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!stream->stream) {
      failed_ = true;
      break;
    }
    pw_stream_add_listener(stream->stream, &stream->listener, &Stream::Events(), stream.get());

    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* format = EnumFormat(builder, kFullRate);
    if (pw_stream_connect(stream->stream, PW_DIRECTION_INPUT, monitors[i].Node, PW_STREAM_FLAG_AUTOCONNECT, &format,
                          1) < 0) {
      failed_ = true;
    }
    streams_.push_back(std::move(stream));
  }
  pw_thread_loop_unlock(loop_);
}

ScreenCastStreams::~ScreenCastStreams() {
  if (loop_) pw_thread_loop_stop(loop_);
  for (const auto& stream : streams_) {
    stream->DropKeptFile();
    if (stream->stream) pw_stream_destroy(stream->stream);
  }
  if (registry_) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
  if (core_) pw_core_disconnect(core_);
  if (context_) pw_context_destroy(context_);
  if (loop_) pw_thread_loop_destroy(loop_);
}

void ScreenCastStreams::Steer() {
  std::vector<int> rates;
  {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < streams_.size(); ++i) {
      const PointerOn on = !pointerStream_        ? PointerOn::NoStream
                           : *pointerStream_ == i ? PointerOn::ThisStream
                                                  : PointerOn::AnotherStream;
      rates.push_back(FramesPerSecond(wanted_, on));
    }
  }
  for (std::size_t i = 0; i < streams_.size(); ++i) streams_[i]->Apply(rates[i]);
}

void ScreenCastStreams::SetWanted(bool wanted) {
  {
    const std::lock_guard lock(mutex_);
    if (wanted == wanted_) return;
    wanted_ = wanted;
  }
  if (!loop_ || !context_) return;
  pw_thread_loop_lock(loop_);
  Steer();
  pw_thread_loop_unlock(loop_);
}

PointerPlace PlaceOfPointer(std::span<const StreamNews> news, std::optional<std::size_t> holder, bool told) {
  if (holder && *holder < news.size()) return told ? PointerPlace::Shared : PointerPlace::Waiting;
  const bool gone = !news.empty() && std::all_of(news.begin(), news.end(),
                                                 [](StreamNews word) { return word == StreamNews::Gone; });
  return gone ? PointerPlace::Unshared : PointerPlace::Waiting;
}

PointerPlace ScreenCastStreams::ReadPointer(TPoint& logical) {
  const std::lock_guard lock(mutex_);
  std::vector<StreamNews> news;
  for (const auto& stream : streams_) news.push_back(stream->news);
  const bool told = pointerStream_ && *pointerStream_ < streams_.size() &&
                    streams_[*pointerStream_]->wait.PointerTold(PictureWait::Clock::now());
  const PointerPlace place = PlaceOfPointer(news, pointerStream_, told);
  if (place == PointerPlace::Shared) logical = pointer_;
  return place;
}

bool ScreenCastStreams::PictureMissing() {
  const std::lock_guard lock(mutex_);
  return !anyPicture_ && pointerStream_ && *pointerStream_ < streams_.size() &&
         streams_[*pointerStream_]->wait.PictureMissing(PictureWait::Clock::now());
}

TColor ScreenCastStreams::Read(int x, int y) {
  const std::lock_guard lock(mutex_);
  if (!wanted_) return CLR_INVALID;
  const std::optional<FramePoint> point = FindFramePoint(places_, x, y);
  if (!point || point->Stream >= streams_.size() || !streams_[point->Stream]->frame) return CLR_INVALID;
  return ReadPixel(*streams_[point->Stream]->frame, point->X, point->Y);
}

}  // namespace platform::qt
