#include "platform/qt/wayland/ScreenCastStreams.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <sys/mman.h>
#include <unistd.h>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

namespace platform::qt {

namespace {

// The pointer comes with its picture, which mutter sends only when that picture may be as large
// as 1024 × 1024: a smaller limit gave buffers without the pointer at all.
constexpr std::uint32_t CursorMetaSize(std::uint32_t side) {
  return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + side * side * 4;
}

std::optional<PixelLayout> LayoutOf(std::uint32_t format) {
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
      return PixelLayout::BGRx;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
      return PixelLayout::RGBx;
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB:
      return PixelLayout::xRGB;
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR:
      return PixelLayout::xBGR;
    default:
      return std::nullopt;
  }
}

}  // namespace

struct ScreenCastStreams::Stream {
  ScreenCastStreams* owner = nullptr;
  std::size_t index = 0;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  // Under the owner's mutex: the newest frame, packed, one copy.
  PixelLayout layout = PixelLayout::BGRx;
  std::vector<std::uint8_t> pixels;
  PictureWait wait;

  // A stream that stops after it has streamed has lost its monitor: the sharing was ended, from
  // the desktop's own controls or with the portal.
  static void StateChanged(void* data, pw_stream_state old, pw_stream_state state, const char*) {
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED ||
        (old == PW_STREAM_STATE_STREAMING && state == PW_STREAM_STATE_PAUSED)) {
      static_cast<Stream*>(data)->owner->failed_ = true;
    }
  }

  static void ParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    if (id == SPA_PARAM_Format && param) static_cast<Stream*>(data)->FormatChosen(param);
  }

  static void Process(void* data) { static_cast<Stream*>(data)->TakeBuffers(); }

  static const pw_stream_events& Events() {
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = &StateChanged;
      e.param_changed = &ParamChanged;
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
    const std::optional<PixelLayout> chosen = LayoutOf(info.format);
    if (!chosen) return;
    {
      const std::lock_guard lock(owner->mutex_);
      layout = *chosen;
      pixels.clear();
      wait = PictureWait{};
      TakeFrameSize(owner->places_[index], static_cast<int>(info.size.width), static_cast<int>(info.size.height));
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
        // Each buffer is a whole frame in shared memory: a few are enough, as each is handed back at once.
        SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(3, 2, 4), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size, SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64), CursorMetaSize(1), CursorMetaSize(1024))));
    pw_stream_update_params(stream, params, 2);
  }

  // Every waiting buffer in turn: the pointer may come alone, between two frames.
  void TakeBuffers() {
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream)) {
      Take(*buffer->buffer);
      pw_stream_queue_buffer(stream, buffer);
    }
  }

  void Take(const spa_buffer& buffer) {
    const std::lock_guard lock(owner->mutex_);
    const StreamPlace& place = owner->places_[index];
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    // A pointer on another monitor is no pointer here.
    if (cursor && spa_meta_cursor_is_valid(cursor) && cursor->position.x >= 0 && cursor->position.y >= 0 &&
        cursor->position.x < place.FrameWidth && cursor->position.y < place.FrameHeight) {
      owner->pointer_ = PointerOnDesktop(place, cursor->position.x, cursor->position.y);
      owner->pointerStream_ = index;
      wait.PointerCame(PictureWait::Clock::now());
    }
    if (buffer.n_datas < 1) return;
    const spa_data& data = buffer.datas[0];
    if (!data.chunk || data.chunk->size == 0 || (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) return;
    const std::size_t row = static_cast<std::size_t>(place.FrameWidth) * 4;
    const std::size_t height = static_cast<std::size_t>(place.FrameHeight);
    const std::size_t stride = data.chunk->stride > 0 ? static_cast<std::size_t>(data.chunk->stride) : row;
    const std::size_t offset = data.chunk->offset;
    if (row == 0 || stride < row || offset > data.maxsize || (data.maxsize - offset) < stride * (height - 1) + row) {
      return;
    }
    // A memory file is mapped only for the copy, so that its pages count for the compositor alone.
    const auto* memory = static_cast<const std::uint8_t*>(data.data);
    void* mapped = MAP_FAILED;
    const std::size_t length = std::size_t{data.mapoffset} + data.maxsize;
    if (!memory && data.type == SPA_DATA_MemFd) {
      mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, static_cast<int>(data.fd), 0);
      if (mapped != MAP_FAILED) memory = static_cast<const std::uint8_t*>(mapped) + data.mapoffset;
    }
    if (!memory) return;
    pixels.resize(row * height);
    const std::uint8_t* source = memory + offset;
    for (std::size_t y = 0; y < height; ++y) std::memcpy(pixels.data() + y * row, source + y * stride, row);
    if (mapped != MAP_FAILED) ::munmap(mapped, length);
    wait.PictureCame();
    owner->anyPicture_ = true;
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
  for (std::size_t i = 0; core_ && i < monitors.size(); ++i) {
    auto stream = std::make_unique<Stream>();
    stream->owner = this;
    stream->index = i;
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
    spa_rectangle size{1280, 800}, smallest{1, 1}, largest{16384, 16384};
    // The tick reads ten times a second: more frames would only cost the compositor.
    spa_fraction any{0, 1}, tick{10, 1};
    const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx,
                               SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_ABGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_Fraction(&any), SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&tick, &any, &tick)));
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
    if (stream->stream) pw_stream_destroy(stream->stream);
  }
  if (core_) pw_core_disconnect(core_);
  if (context_) pw_context_destroy(context_);
  if (loop_) pw_thread_loop_destroy(loop_);
}

bool ScreenCastStreams::ReadPointer(TPoint& logical) {
  const std::lock_guard lock(mutex_);
  if (!pointerStream_ || *pointerStream_ >= streams_.size() ||
      !streams_[*pointerStream_]->wait.PointerTold(PictureWait::Clock::now())) {
    return false;
  }
  logical = pointer_;
  return true;
}

bool ScreenCastStreams::PictureMissing() {
  const std::lock_guard lock(mutex_);
  return !anyPicture_ && pointerStream_ && *pointerStream_ < streams_.size() &&
         streams_[*pointerStream_]->wait.PictureMissing(PictureWait::Clock::now());
}

TColor ScreenCastStreams::Read(int x, int y) {
  const std::lock_guard lock(mutex_);
  const std::optional<FramePoint> point = FindFramePoint(places_, x, y);
  if (!point || point->Stream >= streams_.size()) return CLR_INVALID;
  const Stream& stream = *streams_[point->Stream];
  const std::size_t at =
      (static_cast<std::size_t>(point->Y) * static_cast<std::size_t>(places_[point->Stream].FrameWidth) +
       static_cast<std::size_t>(point->X)) *
      4;
  if (at + 4 > stream.pixels.size()) return CLR_INVALID;
  return DecodePixel(stream.layout, stream.pixels.data() + at);
}

}  // namespace platform::qt
