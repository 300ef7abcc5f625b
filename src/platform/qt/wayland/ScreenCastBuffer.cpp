#include "platform/qt/wayland/ScreenCastBuffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

namespace platform::qt {

std::optional<PixelLayout> LayoutOf(std::uint32_t videoFormat) {
  switch (videoFormat) {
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

bool Readable(const StreamFormat& format) {
  return LayoutOf(format.VideoFormat) && format.Width >= 1 && format.Width <= kLargestSide && format.Height >= 1 &&
         format.Height <= kLargestSide;
}

std::optional<PointerNews> PointerIn(const spa_buffer& buffer, const StreamFormat& format) {
  const auto* cursor = static_cast<const spa_meta_cursor*>(
      spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
  if (!cursor) return std::nullopt;
  const std::int64_t x = cursor->position.x, y = cursor->position.y;
  if (!spa_meta_cursor_is_valid(cursor) || !Readable(format) || x < 0 || y < 0 || x >= format.Width ||
      y >= format.Height) {
    return PointerNews{};
  }
  return PointerNews{true, static_cast<int>(x), static_cast<int>(y)};
}

std::optional<FrameBytes> FrameIn(const spa_buffer& buffer, const StreamFormat& format) {
  if (!Readable(format) || buffer.n_datas < 1 || !buffer.datas) return std::nullopt;
  const spa_data& data = buffer.datas[0];
  const spa_chunk* chunk = data.chunk;
  if (!chunk || chunk->size == 0 || (chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) || chunk->stride < 0) {
    return std::nullopt;
  }
  const std::uint64_t row = std::uint64_t{format.Width} * 4;
  const std::uint64_t stride = chunk->stride > 0 ? static_cast<std::uint64_t>(chunk->stride) : row;
  // Within 64 bits: a stride below 2^31 times fewer than 2^14 rows, plus a row.
  if (stride < row || std::uint64_t{chunk->offset} + chunk->size > data.maxsize ||
      stride * (format.Height - 1) + row > chunk->size) {
    return std::nullopt;
  }
  FrameBytes frame{*LayoutOf(format.VideoFormat), nullptr, -1, chunk->offset, stride, format.Width, format.Height};
  if (data.type == SPA_DATA_MemFd) {
    struct stat file {};
    if (data.fd < 0 || data.fd > INT32_MAX || ::fstat(static_cast<int>(data.fd), &file) != 0 ||
        file.st_size < 0 || static_cast<std::uint64_t>(file.st_size) < std::uint64_t{data.mapoffset} + data.maxsize) {
      return std::nullopt;
    }
    frame.File = static_cast<int>(data.fd);
    frame.Start += data.mapoffset;
  } else if (data.type == SPA_DATA_MemPtr && data.data) {
    frame.Memory = static_cast<const std::uint8_t*>(data.data);
  } else {
    return std::nullopt;
  }
  return frame;
}

TColor ReadPixel(const FrameBytes& frame, std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= frame.Width || y >= frame.Height) return CLR_INVALID;
  const std::uint64_t at = frame.Start + static_cast<std::uint64_t>(y) * frame.Stride + static_cast<std::uint64_t>(x) * 4;
  if (frame.Memory) return DecodePixel(frame.Layout, frame.Memory + at);
  std::uint8_t pixel[4];
  if (at > INT64_MAX || ::pread(frame.File, pixel, sizeof pixel, static_cast<off_t>(at)) != sizeof pixel) {
    return CLR_INVALID;
  }
  return DecodePixel(frame.Layout, pixel);
}

}  // namespace platform::qt
