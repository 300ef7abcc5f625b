// One screen-cast buffer as a compositor might hand it over, read through the Linux program's own
// decoding (ScreenCastBuffer, ScreenCastFrames) with every value the input's: the format as any
// integer and size, a memory file of any real length beside the size it states, the chunk's
// offset, size, stride and flags, and the pointer's metadata. Properties: a frame is taken only when
// its every row lies within the chunk's valid bytes and the memory that really exists; each pixel
// read is the one at that place; the pointer's place, on the frame and on the desktop, stays in
// range without overflow.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>

#include "fuzz/Check.h"
#include "fuzz/Input.h"
#include "platform/qt/wayland/ScreenCastBuffer.h"

using namespace platform;
using namespace platform::qt;

namespace {

std::uint32_t Word(fuzz::Input& input) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= std::uint32_t{input.Byte()} << (8 * i);
  return value;
}

std::int32_t SignedWord(fuzz::Input& input) { return static_cast<std::int32_t>(Word(input)); }

// Memory the input may make as large as it states, within reason for a fuzzer.
constexpr std::uint32_t kMostBytes = 1 << 16;

std::string Described(const StreamFormat& format, const spa_data& data, std::uint64_t real) {
  return "format " + std::to_string(format.VideoFormat) + " " + std::to_string(format.Width) + "x" +
         std::to_string(format.Height) + ", type " + std::to_string(data.type) + ", maxsize " +
         std::to_string(data.maxsize) + ", mapoffset " + std::to_string(data.mapoffset) + ", chunk " +
         std::to_string(data.chunk->offset) + "+" + std::to_string(data.chunk->size) + " stride " +
         std::to_string(data.chunk->stride) + ", real bytes " + std::to_string(real);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  fuzz::Input input(bytes, size);
  const StreamFormat format{Word(input), Word(input), Word(input)};
  const bool inFile = input.Byte() & 1;
  spa_chunk chunk{};
  spa_data data{};
  data.type = inFile ? SPA_DATA_MemFd : SPA_DATA_MemPtr;
  data.mapoffset = Word(input);
  data.maxsize = Word(input);
  chunk.offset = Word(input);
  chunk.size = Word(input);
  chunk.stride = SignedWord(input);
  chunk.flags = SignedWord(input);
  data.chunk = &chunk;
  // The bytes that really exist: for memory in our own address space, exactly the stated size
  // (the stream allocated it); for a memory file, whatever length the file has.
  const std::uint32_t fileLength = std::min(Word(input), kMostBytes);
  spa_meta_cursor cursor{};
  const std::uint8_t hasCursor = input.Byte();
  cursor.id = Word(input);
  cursor.position.x = SignedWord(input);
  cursor.position.y = SignedWord(input);
  StreamPlace place;
  place.X = SignedWord(input);
  place.Y = SignedWord(input);
  place.Width = SignedWord(input);
  place.Height = SignedWord(input);
  const std::string fill = input.Rest();
  const auto byteAt = [&](std::uint64_t at) -> std::uint8_t {
    return fill.empty() ? static_cast<std::uint8_t>(at * 131 + 7) : static_cast<std::uint8_t>(fill[at % fill.size()]);
  };

  std::vector<std::uint8_t> memory;
  int file = -1;
  std::uint64_t real = 0;
  if (inFile) {
    file = ::memfd_create("fuzz-frame", MFD_CLOEXEC);
    FUZZ_CHECK(file >= 0, "memfd_create");
    real = fileLength;
    std::vector<std::uint8_t> content(real);
    for (std::uint64_t i = 0; i < real; ++i) content[i] = byteAt(i);
    FUZZ_CHECK(::pwrite(file, content.data(), content.size(), 0) == static_cast<ssize_t>(content.size()), "pwrite");
    data.fd = file;
    memory = std::move(content);
  } else {
    data.maxsize = std::min(data.maxsize, kMostBytes);
    real = data.maxsize;
    memory.resize(real);
    for (std::uint64_t i = 0; i < real; ++i) memory[i] = byteAt(i);
    data.data = memory.data();
    data.fd = -1;
  }

  spa_meta meta{SPA_META_Cursor, static_cast<std::uint32_t>(hasCursor & 0x7F), &cursor};
  if (meta.size > sizeof cursor) meta.size = sizeof cursor;
  spa_buffer buffer{};
  buffer.n_metas = hasCursor & 0x80 ? 1 : 0;
  buffer.metas = &meta;
  buffer.n_datas = 1;
  buffer.datas = &data;
  const std::string context = Described(format, data, real);

  const std::optional<FrameBytes> frame = FrameIn(buffer, format);
  if (!LayoutOf(format.VideoFormat) || chunk.size == 0 || (chunk.flags & SPA_CHUNK_FLAG_CORRUPTED)) {
    FUZZ_CHECK(!frame, context + ": taken");
  }
  if (inFile && std::uint64_t{data.mapoffset} + data.maxsize > real) {
    FUZZ_CHECK(!frame, context + ": a memory file shorter than its stated size taken");
  }
  if (frame) {
    // Every row within the chunk's valid bytes, and those within the memory that exists.
    const std::uint64_t base = inFile ? data.mapoffset : 0;
    const std::uint64_t end = frame->Start + frame->Stride * (frame->Height - 1) + std::uint64_t{frame->Width} * 4;
    FUZZ_CHECK(frame->Width == format.Width && frame->Height == format.Height, context);
    FUZZ_CHECK(frame->Stride >= std::uint64_t{frame->Width} * 4, context);
    FUZZ_CHECK(frame->Start >= base + chunk.offset && end <= base + chunk.offset + chunk.size, context + ": rows beyond the chunk");
    FUZZ_CHECK(end <= real, context + ": rows beyond the memory");
    // The frame's corners, the pointer's place and a few more: the pixel there, or none off the frame.
    std::vector<std::pair<std::int64_t, std::int64_t>> points{
        {0, 0}, {frame->Width - 1, frame->Height - 1}, {frame->Width, 0}, {0, frame->Height}, {-1, 0},
        {cursor.position.x, cursor.position.y}, {std::numeric_limits<std::int64_t>::max(), 0}};
    for (int i = 0; i < 4; ++i) points.emplace_back(byteAt(i * 2) * frame->Width / 256, byteAt(i * 2 + 1) * frame->Height / 256);
    for (const auto& [x, y] : points) {
      const TColor colour = ReadPixel(*frame, x, y);
      if (x < 0 || y < 0 || x >= frame->Width || y >= frame->Height) {
        FUZZ_CHECK(colour == CLR_INVALID, context + ": a colour off the frame");
        continue;
      }
      // The place from the chunk itself, not from what FrameIn made of it.
      const std::uint64_t stride = chunk.stride > 0 ? std::uint64_t(chunk.stride) : std::uint64_t{format.Width} * 4;
      const std::uint64_t at = base + chunk.offset + static_cast<std::uint64_t>(y) * stride + static_cast<std::uint64_t>(x) * 4;
      FUZZ_CHECK(colour == DecodePixel(frame->Layout, memory.data() + at),
                 context + ": the colour at " + std::to_string(x) + "," + std::to_string(y));
    }
  }

  if (const std::optional<PointerNews> pointer = PointerIn(buffer, format)) {
    FUZZ_CHECK(buffer.n_metas == 1 && meta.size >= sizeof cursor, context + ": a pointer from no metadata");
    if (pointer->Here) {
      FUZZ_CHECK(cursor.id != 0 && pointer->X >= 0 && pointer->Y >= 0 && std::uint32_t(pointer->X) < format.Width &&
                     std::uint32_t(pointer->Y) < format.Height,
                 context + ": a pointer off the frame taken");
      place.FrameWidth = static_cast<int>(format.Width);
      place.FrameHeight = static_cast<int>(format.Height);
      // On the desktop, within the monitor's logical area (held to int), whatever the portal said.
      const TPoint desktop = PointerOnDesktop(place, pointer->X, pointer->Y);
      const auto within = [](int start, int length, int at) {
        const std::int64_t low = start, high = std::int64_t{start} + std::max(length, 0);
        const std::int64_t intMax = std::numeric_limits<int>::max(), intMin = std::numeric_limits<int>::min();
        return at >= std::clamp(std::min(low, high), intMin, intMax) && at <= std::clamp(std::max(low, high), intMin, intMax);
      };
      if (place.Width >= 0 && place.Height >= 0) {
        FUZZ_CHECK(within(place.X, place.Width, desktop.X) && within(place.Y, place.Height, desktop.Y),
                   context + ": the pointer off its monitor on the desktop");
      }
    }
  }
  if (file >= 0) ::close(file);
  return 0;
}
