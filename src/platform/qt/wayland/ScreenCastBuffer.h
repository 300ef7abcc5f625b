#pragma once
// One buffer of a monitor's stream, read against the format the stream agreed on: the pointer it
// carries and where its frame's pixels lie. Nothing here calls PipeWire; the structures are SPA's
// plain ones, so the same code reads a real buffer and one a test or the fuzzer builds.
//
// The compositor is not trusted: every size, stride, offset and position is checked in 64-bit
// arithmetic before a byte is read, a memory file is read with pread (never mapped, so a file
// shorter than it claims cannot end the program with SIGBUS, and only the pixel read costs memory),
// and the video format stays the integer it came as.

#include <cstdint>
#include <optional>

#include <spa/buffer/buffer.h>

#include "platform/qt/wayland/ScreenCastFrames.h"

namespace platform::qt {

// The format as the stream agreed on it, unchecked.
struct StreamFormat {
  std::uint32_t VideoFormat = 0;  // an spa_video_format value
  std::uint32_t Width = 0, Height = 0;
};

// The frames' sides the streams ask for at most; a larger size is refused.
constexpr std::uint32_t kLargestSide = 16384;

// The layout of the raw formats taken, from the format's integer; none for any other.
std::optional<PixelLayout> LayoutOf(std::uint32_t videoFormat);
// A format whose frames can be read: a layout taken, and sides from 1 to kLargestSide.
bool Readable(const StreamFormat& format);

// What one buffer says of the pointer. A buffer without the pointer's metadata says nothing; one
// whose metadata is cleared or places it off the frame says the pointer is on no part of this
// monitor (mutter clears it when the pointer leaves the monitor).
struct PointerNews {
  bool Here = false;
  int X = 0, Y = 0;  // on the frame, when here
};
std::optional<PointerNews> PointerIn(const spa_buffer& buffer, const StreamFormat& format);

// A frame whose every row lies within the buffer's valid bytes: in memory, or in a memory file
// read at an offset.
struct FrameBytes {
  PixelLayout Layout = PixelLayout::BGRx;
  const std::uint8_t* Memory = nullptr;
  int File = -1;
  std::uint64_t Start = 0;  // of the first row, in Memory or the file
  std::uint64_t Stride = 0;
  std::uint32_t Width = 0, Height = 0;
};
// None for a buffer without a whole readable frame: a pointer-only buffer (no valid bytes), a
// corrupted chunk, a chunk or a frame beyond its data, a memory file shorter than its stated size.
std::optional<FrameBytes> FrameIn(const spa_buffer& buffer, const StreamFormat& format);
// One pixel, CLR_INVALID off the frame or where the file no longer holds it.
TColor ReadPixel(const FrameBytes& frame, std::int64_t x, std::int64_t y);

}  // namespace platform::qt
