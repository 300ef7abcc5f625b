// The Qt backend's screen-cast reads without a desktop: the monitors' places, their frames'
// pixels, and the restore token's file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <spa/param/video/raw.h>

#include "ScratchFolder.h"
#include "ToolkitDriver.h"
#include "platform/qt/wayland/RestoreToken.h"
#include "platform/qt/wayland/ScreenCastBuffer.h"
#include "platform/qt/wayland/ScreenCastFrames.h"
#include "platform/qt/wayland/ScreenCastRate.h"
#include "platform/qt/wayland/ScreenCastStreams.h"

namespace fs = std::filesystem;
using platform::CLR_INVALID;
using platform::TColor;
using platform::TPoint;
using platform::qt::FindFramePoint;
using platform::qt::FrameIn;
using platform::qt::PixelLayout;
using platform::qt::ReadPixel;
using platform::qt::StreamFormat;
using platform::qt::StreamPlace;

namespace {

TEST(QtScreenCastTest, EachLayoutGivesTheSameColour) {
  // 0x12, 0x34, 0x56 in the layout's order, with 0xEE as the unread byte.
  struct Case {
    PixelLayout layout;
    std::uint8_t bytes[4];
  };
  const Case cases[] = {
      {PixelLayout::BGRx, {0x56, 0x34, 0x12, 0xEE}},
      {PixelLayout::RGBx, {0x12, 0x34, 0x56, 0xEE}},
      {PixelLayout::xRGB, {0xEE, 0x12, 0x34, 0x56}},
      {PixelLayout::xBGR, {0xEE, 0x56, 0x34, 0x12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::qt::DecodePixel(c.layout, c.bytes), 0x563412u) << static_cast<int>(c.layout);
  }
}

TEST(QtScreenCastTest, TwoMonitorsSideBySideAtEitherScale) {
  struct Case {
    int scale;
    std::vector<StreamPlace> places;
    int x, y;  // physical
    std::optional<std::size_t> stream;
    int frameX, frameY;
  };
  const std::vector<StreamPlace> single{{0, 0, 1280, 800, 1280, 800}, {1280, 0, 1024, 768, 1024, 768}};
  const std::vector<StreamPlace> doubled{{0, 0, 640, 400, 1280, 800}, {640, 0, 512, 384, 1024, 768}};
  const Case cases[] = {
      {1, single, 0, 0, 0, 0, 0},
      {1, single, 1279, 799, 0, 1279, 799},
      {1, single, 1280, 0, 1, 0, 0},
      {1, single, 2303, 767, 1, 1023, 767},
      // Below the smaller monitor, and beyond both, lies no screen.
      {1, single, 1500, 780, std::nullopt, 0, 0},
      {1, single, 2304, 0, std::nullopt, 0, 0},
      {1, single, -1, 0, std::nullopt, 0, 0},
      {2, doubled, 1279, 799, 0, 1279, 799},
      {2, doubled, 1280, 10, 1, 0, 10},
      {2, doubled, 2303, 767, 1, 1023, 767},
  };
  for (const Case& c : cases) {
    const auto point = FindFramePoint(c.places, c.x, c.y);
    ASSERT_EQ(point.has_value(), c.stream.has_value()) << c.scale << ": " << c.x << "," << c.y;
    if (!point) continue;
    EXPECT_EQ(point->Stream, *c.stream) << c.scale << ": " << c.x << "," << c.y;
    EXPECT_EQ(point->X, c.frameX) << c.scale << ": " << c.x << "," << c.y;
    EXPECT_EQ(point->Y, c.frameY) << c.scale << ": " << c.x << "," << c.y;
  }
  // A stream whose frames have not come yet is no screen.
  EXPECT_FALSE(FindFramePoint(std::vector<StreamPlace>{{0, 0, 1280, 800, 0, 0}}, 10, 10));
}

TEST(QtScreenCastTest, TheFramesSizeFillsAMissingSizeAndTurnsOneLyingAcross) {
  struct Case {
    int width, height;  // from the portal
    int frameWidth, frameHeight;
    int wantWidth, wantHeight;
  };
  const Case cases[] = {
      {1280, 800, 1280, 800, 1280, 800},
      {0, 0, 1920, 1080, 1920, 1080},
      // A monitor turned upright, its size given as its mode's.
      {1280, 800, 800, 1280, 800, 1280},
      // Scaled: logical and frame sizes differ, lying alike.
      {640, 400, 1280, 800, 640, 400},
      {800, 1280, 1600, 2560, 800, 1280},
      {1024, 1024, 1024, 1024, 1024, 1024},
  };
  for (const Case& c : cases) {
    StreamPlace place{0, 0, c.width, c.height};
    platform::qt::TakeFrameSize(place, c.frameWidth, c.frameHeight);
    EXPECT_EQ(place.Width, c.wantWidth) << c.width << "x" << c.height << " on " << c.frameWidth << "x" << c.frameHeight;
    EXPECT_EQ(place.Height, c.wantHeight) << c.width << "x" << c.height << " on " << c.frameWidth << "x" << c.frameHeight;
    EXPECT_EQ(place.FrameWidth, c.frameWidth);
    EXPECT_EQ(place.FrameHeight, c.frameHeight);
  }
}

TEST(QtScreenCastTest, StreamsWithoutPositionTakeTheOneMonitorOfTheirSize) {
  using platform::qt::MonitorArea;
  // Streams: placed ones with their position, unplaced ones at 0,0; the places wanted afterwards.
  struct Point {
    int x, y;
  };
  struct Case {
    const char* what;
    std::vector<StreamPlace> streams;
    std::vector<MonitorArea> monitors;
    std::vector<Point> want;
  };
  const StreamPlace wide{0, 0, 1920, 1080}, narrow{0, 0, 1280, 800};
  const StreamPlace narrowAt1920{1920, 0, 1280, 800, 0, 0, true}, narrowAt0{0, 0, 1280, 800, 0, 0, true};
  const std::vector<MonitorArea> wideNarrow{{0, 0, 1920, 1080}, {1920, 0, 1280, 800}};
  const std::vector<MonitorArea> narrowTwice{{0, 0, 1280, 800}, {1280, 0, 1280, 800}};
  const Case cases[] = {
      {"each its own size, in either order", {narrow, wide}, wideNarrow, {{1920, 0}, {0, 0}}},
      {"the one shared monitor away from 0,0", {narrow}, wideNarrow, {{1920, 0}}},
      {"above the other", {narrow}, {{0, 0, 1920, 1080}, {300, 1080, 1280, 800}}, {{300, 1080}}},
      {"left of 0,0", {narrow}, {{-1280, 0, 1280, 800}, {0, 0, 1920, 1080}}, {{-1280, 0}}},
      {"two alike monitors", {narrow}, narrowTwice, {{0, 0}}},
      {"two alike streams", {narrow, narrow}, narrowTwice, {{0, 0}, {0, 0}}},
      {"two alike monitors, one with a placed stream", {narrowAt0, narrow}, narrowTwice, {{0, 0}, {1280, 0}}},
      {"a placed stream stays put", {narrowAt1920, wide}, wideNarrow, {{1920, 0}, {0, 0}}},
      {"a size no monitor has", {StreamPlace{0, 0, 1024, 768}}, wideNarrow, {{0, 0}}},
      {"X knows no monitor", {narrow}, {}, {{0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<StreamPlace> places = c.streams;
    platform::qt::PlaceOnMonitors(places, c.monitors);
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].X, c.want[i].x) << c.what << ", stream " << i;
      EXPECT_EQ(places[i].Y, c.want[i].y) << c.what << ", stream " << i;
      EXPECT_EQ(places[i].Width, c.streams[i].Width) << c.what << ", stream " << i;
    }
  }
}

TEST(QtScreenCastTest, ThePointerOnAFrameIsPlacedInTheLogicalLayout) {
  EXPECT_EQ(platform::qt::PointerOnDesktop({1280, 0, 1024, 768, 1024, 768}, 100, 700).X, 1380);
  EXPECT_EQ(platform::qt::PointerOnDesktop({1280, 0, 1024, 768, 1024, 768}, 100, 700).Y, 700);
  EXPECT_EQ(platform::qt::PointerOnDesktop({640, 0, 512, 384, 1024, 768}, 101, 700).X, 690);
  EXPECT_EQ(platform::qt::PointerOnDesktop({640, 0, 512, 384, 1024, 768}, 101, 700).Y, 350);
}

TEST(QtScreenCastTest, ThePointerWaitsForItsMonitorsPictureForThreeSeconds) {
  using platform::qt::PictureWait;
  using std::chrono::milliseconds;
  // The pointer comes every 100 ms from `pointerAt` on, the picture once at `pictureAt` (ms, -1: never).
  struct Case {
    const char* what;
    int pointerAt, pictureAt, askedAt;
    bool told, missing;
  };
  const Case cases[] = {
      {"nothing yet", -1, -1, 5000, false, false},
      {"with its picture", 0, 0, 0, true, false},
      {"the picture before the pointer", 200, 0, 200, true, false},
      {"the picture a moment after", 0, 1500, 1500, true, false},
      // The pointer's first coming alone counts, not its latest.
      {"alone for less than three seconds", 0, -1, 2999, false, false},
      {"alone for three seconds", 0, -1, 3000, true, true},
      {"the picture after all", 0, 3500, 4000, true, false},
  };
  for (const Case& c : cases) {
    PictureWait wait;
    const PictureWait::Clock::time_point start{};
    for (int at = 0; at <= c.askedAt; at += 100) {
      if (c.pictureAt >= 0 && at >= c.pictureAt) wait.PictureCame();
      if (c.pointerAt >= 0 && at >= c.pointerAt) wait.PointerCame(start + milliseconds(at));
    }
    EXPECT_EQ(wait.PointerTold(start + milliseconds(c.askedAt)), c.told) << c.what;
    EXPECT_EQ(wait.PictureMissing(start + milliseconds(c.askedAt)), c.missing) << c.what;
  }
}

// A buffer as the stream hands it over: `bytes` in memory, or in a memory file of its own.
class TestBuffer {
 public:
  TestBuffer(std::vector<std::uint8_t> bytes, bool inFile, std::uint32_t mapOffset = 0)
      : bytes_(std::move(bytes)) {
    data_.type = inFile ? SPA_DATA_MemFd : SPA_DATA_MemPtr;
    data_.maxsize = static_cast<std::uint32_t>(bytes_.size()) - mapOffset;
    data_.mapoffset = mapOffset;
    data_.chunk = &chunk_;
    if (inFile) {
      file_ = ::memfd_create("frame", MFD_CLOEXEC);
      EXPECT_EQ(::pwrite(file_, bytes_.data(), bytes_.size(), 0), static_cast<ssize_t>(bytes_.size()));
      data_.fd = file_;
    } else {
      data_.data = bytes_.data();
      data_.fd = -1;
    }
    buffer_.n_datas = 1;
    buffer_.datas = &data_;
    buffer_.metas = &meta_;
  }
  ~TestBuffer() {
    if (file_ >= 0) ::close(file_);
  }
  TestBuffer(const TestBuffer&) = delete;
  TestBuffer& operator=(const TestBuffer&) = delete;

  spa_chunk& Chunk() { return chunk_; }
  spa_data& Data() { return data_; }
  void Truncate(off_t length) { ASSERT_EQ(::ftruncate(file_, length), 0); }
  void Pointer(std::uint32_t id, int x, int y) {
    cursor_.id = id;
    cursor_.position = {x, y};
    meta_ = {SPA_META_Cursor, sizeof cursor_, &cursor_};
    buffer_.n_metas = 1;
  }
  const spa_buffer& Buffer() const { return buffer_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int file_ = -1;
  spa_chunk chunk_{};
  spa_data data_{};
  spa_meta_cursor cursor_{};
  spa_meta meta_{};
  spa_buffer buffer_{};
};

// The colour 0xBBGGRR of a pixel, distinct for each place.
TColor ColourAt(int x, int y) { return static_cast<TColor>(0x102030 + x * 0x010101 + y * 0x0A0000); }

// A frame of `width` × `height` in `layout`, each row padded to `stride` with 0xEE, after `before` bytes.
std::vector<std::uint8_t> Frame(PixelLayout layout, int width, int height, int stride, int before) {
  std::vector<std::uint8_t> bytes(before + stride * height, 0xEE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const TColor colour = ColourAt(x, y);
      const std::uint8_t r = colour & 0xFF, g = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF;
      std::uint8_t* pixel = &bytes[before + y * stride + x * 4];
      const std::uint8_t order[4][4] = {{b, g, r, 0x99}, {r, g, b, 0x99}, {0x99, r, g, b}, {0x99, b, g, r}};
      std::memcpy(pixel, order[static_cast<int>(layout)], 4);
    }
  }
  return bytes;
}

TEST(QtScreenCastTest, PaddedRowsOfEveryLayoutAreReadAtTheirPlace) {
  struct Layout {
    PixelLayout layout;
    std::uint32_t format;
  };
  const Layout layouts[] = {{PixelLayout::BGRx, SPA_VIDEO_FORMAT_BGRx}, {PixelLayout::RGBx, SPA_VIDEO_FORMAT_RGBx},
                            {PixelLayout::xRGB, SPA_VIDEO_FORMAT_xRGB}, {PixelLayout::xBGR, SPA_VIDEO_FORMAT_xBGR},
                            {PixelLayout::BGRx, SPA_VIDEO_FORMAT_BGRA}, {PixelLayout::xBGR, SPA_VIDEO_FORMAT_ABGR}};
  constexpr int kWidth = 3, kHeight = 4, kStride = kWidth * 4 + 8, kBefore = 12, kMapOffset = 4;
  for (const Layout& l : layouts) {
    for (const bool inFile : {false, true}) {
      const std::string what = std::to_string(l.format) + (inFile ? " in a memory file" : " in memory");
      TestBuffer buffer(Frame(l.layout, kWidth, kHeight, kStride, kBefore), inFile, inFile ? kMapOffset : 0);
      buffer.Chunk() = {static_cast<std::uint32_t>(kBefore - (inFile ? kMapOffset : 0)), kStride * kHeight, kStride, 0};
      const auto frame = FrameIn(buffer.Buffer(), {l.format, kWidth, kHeight});
      ASSERT_TRUE(frame) << what;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) EXPECT_EQ(ReadPixel(*frame, x, y), ColourAt(x, y)) << what << " at " << x << "," << y;
      }
      EXPECT_EQ(ReadPixel(*frame, kWidth, 0), CLR_INVALID) << what;
      EXPECT_EQ(ReadPixel(*frame, 0, kHeight), CLR_INVALID) << what;
      EXPECT_EQ(ReadPixel(*frame, -1, 0), CLR_INVALID) << what;
    }
  }
}

TEST(QtScreenCastTest, ABufferIsTakenOnlyWhenItsWholeFrameLiesInItsValidBytes) {
  constexpr int kWidth = 4, kHeight = 3, kStride = 20;
  constexpr std::uint32_t kNeeded = kStride * (kHeight - 1) + kWidth * 4;  // the last row unpadded
  struct Case {
    const char* what;
    StreamFormat format;
    bool inFile;
    spa_chunk chunk;
    off_t fileLength;  // -1: as stated
    bool taken;
  };
  const StreamFormat bgrx{SPA_VIDEO_FORMAT_BGRx, kWidth, kHeight};
  const Case cases[] = {
      {"exactly its rows", bgrx, false, {0, kNeeded, kStride, 0}, -1, true},
      {"its rows at an offset", bgrx, true, {8, kNeeded, kStride, 0}, -1, true},
      {"no stride: rows unpadded", bgrx, false, {0, kWidth * 4 * kHeight, 0, 0}, -1, true},
      {"a chunk a byte short", bgrx, false, {0, kNeeded - 1, kStride, 0}, -1, false},
      {"a chunk beyond the buffer", bgrx, false, {16, kNeeded + 60, kStride, 0}, -1, false},
      {"an offset that wraps", bgrx, true, {0xFFFFFFF0u, kNeeded, kStride, 0}, -1, false},
      {"a stride below a row", bgrx, false, {0, kNeeded, kWidth * 4 - 4, 0}, -1, false},
      {"a negative stride", bgrx, false, {0, kNeeded, -kStride, 0}, -1, false},
      {"a corrupted chunk", bgrx, false, {0, kNeeded, kStride, SPA_CHUNK_FLAG_CORRUPTED}, -1, false},
      {"the pointer alone", bgrx, false, {0, 0, kStride, 0}, -1, false},
      {"a memory file shorter than stated", bgrx, true, {0, kNeeded, kStride, 0}, 64, false},
      {"a size of 4294967295 x 4294967295", {SPA_VIDEO_FORMAT_BGRx, 4294967295u, 4294967295u}, false,
       {0, kNeeded, kStride, 0}, -1, false},
      {"no format of ours", {SPA_VIDEO_FORMAT_NV12, kWidth, kHeight}, false, {0, kNeeded, kStride, 0}, -1, false},
      {"no format at all", {0xFFFFFFFFu, kWidth, kHeight}, false, {0, kNeeded, kStride, 0}, -1, false},
  };
  for (const Case& c : cases) {
    TestBuffer buffer(std::vector<std::uint8_t>(96 + 8, 0x40), c.inFile);
    buffer.Chunk() = c.chunk;
    if (c.fileLength >= 0) buffer.Truncate(c.fileLength);
    EXPECT_EQ(FrameIn(buffer.Buffer(), c.format).has_value(), c.taken) << c.what;
  }
}

TEST(QtScreenCastTest, FractionalScalesMapEachStreamToTheLogicalDesktop) {
  // GNOME's fractional scaling: each 1280 × 800 logical monitor sends frames of its mode.
  struct Case {
    double scale;
    int frameWidth, frameHeight;
  };
  const Case cases[] = {{1.25, 1600, 1000}, {1.5, 1920, 1200}, {1.75, 2240, 1400}};
  for (const Case& c : cases) {
    const std::vector<StreamPlace> places{{0, 0, 1280, 800, c.frameWidth, c.frameHeight, true},
                                          {1280, 0, 1280, 800, c.frameWidth, c.frameHeight, true}};
    const auto logical = [&](std::size_t stream, int x, int y) {
      const TPoint point = platform::qt::PointerOnDesktop(places[stream], x, y);
      return std::pair{point.X, point.Y};
    };
    EXPECT_EQ(logical(0, 0, 0), std::pair(0, 0)) << c.scale;
    EXPECT_EQ(logical(0, c.frameWidth - 1, c.frameHeight - 1), std::pair(1279, 799)) << c.scale;
    EXPECT_EQ(logical(0, 700, 420), std::pair(static_cast<int>(700 / c.scale), static_cast<int>(420 / c.scale)))
        << c.scale;
    EXPECT_EQ(logical(1, 0, 0), std::pair(1280, 0)) << c.scale;
    EXPECT_EQ(logical(1, c.frameWidth - 1, 0), std::pair(2559, 0)) << c.scale;

    // The tick's physical point: the logical one times the scale.
    const auto frame = [&](int x, int y) {
      const auto point = FindFramePoint(places, x, y);
      return point ? std::tuple{static_cast<int>(point->Stream), point->X, point->Y} : std::tuple{-1, 0, 0};
    };
    EXPECT_EQ(frame(c.frameWidth - 1, c.frameHeight - 1), std::tuple(0, c.frameWidth - 1, c.frameHeight - 1))
        << c.scale;
    EXPECT_EQ(frame(c.frameWidth, 5), std::tuple(1, 0, 5)) << c.scale;
    EXPECT_EQ(frame(static_cast<int>(2000 * c.scale), 10), std::tuple(1, static_cast<int>(2000 * c.scale) - c.frameWidth, 10))
        << c.scale;
    EXPECT_EQ(frame(2 * c.frameWidth, 0), std::tuple(-1, 0, 0)) << c.scale;
  }
}

TEST(QtScreenCastTest, ThePointerOffEverySharedMonitorIsUnreadable) {
  using platform::qt::PlaceOfPointer;
  using platform::qt::PointerPlace;
  using platform::qt::StreamNews;
  // What one buffer says: mutter and KWin clear the metadata when the pointer leaves the monitor.
  const StreamFormat format{SPA_VIDEO_FORMAT_BGRx, 1280, 800};
  struct Word {
    const char* what;
    bool meta;
    std::uint32_t id;
    int x, y;
    std::optional<bool> here;
  };
  const Word words[] = {
      {"no metadata", false, 1, 10, 10, std::nullopt},
      {"on the frame", true, 1, 1279, 799, true},
      {"cleared", true, 0, -1, -1, false},
      {"left of the frame", true, 1, -1, 10, false},
      {"below the frame", true, 1, 10, 800, false},
      {"far beyond", true, 1, 2147483647, 2147483647, false},
  };
  for (const Word& w : words) {
    TestBuffer buffer(std::vector<std::uint8_t>(16), false);
    if (w.meta) buffer.Pointer(w.id, w.x, w.y);
    const auto news = platform::qt::PointerIn(buffer.Buffer(), format);
    ASSERT_EQ(news.has_value(), w.here.has_value()) << w.what;
    if (news) {
      EXPECT_EQ(news->Here, *w.here) << w.what;
    }
  }

  // Every stream's newest word together.
  struct Case {
    const char* what;
    std::vector<StreamNews> news;
    std::optional<std::size_t> holder;
    bool told;
    PointerPlace place;
  };
  using enum StreamNews;
  const Case cases[] = {
      {"nothing yet", {None, None}, std::nullopt, false, PointerPlace::Waiting},
      {"here, its picture awaited", {Here}, 0, false, PointerPlace::Waiting},
      {"here", {Here, Gone}, 0, true, PointerPlace::Shared},
      {"moved to the second", {Gone, Here}, 1, true, PointerPlace::Shared},
      {"off the only shared monitor", {Gone}, std::nullopt, false, PointerPlace::Unshared},
      {"off both", {Gone, Gone}, std::nullopt, false, PointerPlace::Unshared},
      // The other stream may yet say it is there.
      {"off one, the other silent", {Gone, None}, std::nullopt, false, PointerPlace::Waiting},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOfPointer(c.news, c.holder, c.told), c.place) << c.what;
}

TEST(QtScreenCastTest, EachStreamsRateFollowsThePointer) {
  using platform::qt::FramesPerSecond;
  using platform::qt::PointerOn;
  struct Case {
    const char* what;
    bool wanted;
    PointerOn pointer;
    int rate;
  };
  const Case cases[] = {
      {"on this monitor, moving or resting", true, PointerOn::ThisStream, 10},
      {"over the program's own window", false, PointerOn::ThisStream, 2},
      {"on another monitor", true, PointerOn::AnotherStream, 10},
      {"on another monitor, over the window", false, PointerOn::AnotherStream, 10},
      {"on no stream", true, PointerOn::NoStream, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(FramesPerSecond(c.wanted, c.pointer), c.rate) << c.what;
}

class QtRestoreTokenTest : public ScratchFolderTest {
 protected:
  QtRestoreTokenTest() : ScratchFolderTest({"XDG_STATE_HOME", "HOME"}) {}

  static fs::perms Mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

  std::unique_ptr<ToolkitDriver> driver = CreateDriver();
};

TEST_F(QtRestoreTokenTest, KeptInTheUsersStateFolder) {
  ::setenv("HOME", (folder / "home").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
  EXPECT_EQ(platform::qt::RestoreTokenPath(), (folder / "state" / "tambrel" / "screencast-token").string());
  ::setenv("XDG_STATE_HOME", "relative", 1);
  EXPECT_EQ(platform::qt::RestoreTokenPath(), (folder / "home" / ".local/state/tambrel/screencast-token").string());
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(platform::qt::RestoreTokenPath(), (folder / "home" / ".local/state/tambrel/screencast-token").string());
}

TEST_F(QtRestoreTokenTest, SavedForTheUserAloneAndReadBack) {
  const fs::path path = folder / "home" / ".local" / "state" / "tambrel" / "screencast-token";
  const std::string token = "6f1c2a9e-54b3-4c1e-9d2f-0a7b8c9d0e1f";
  ASSERT_TRUE(platform::qt::SaveRestoreToken(driver->Desktop(), path.string(), token));
  EXPECT_EQ(Mode(path), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Mode(path.parent_path()), fs::perms::owner_all);
  EXPECT_EQ(Mode(folder / "home" / ".local"), fs::perms::owner_all);
  EXPECT_EQ(platform::qt::ReadRestoreToken(driver->Desktop(), path.string()), token);

  // The next token replaces it, and a file opened to others is closed again.
  const std::string second = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(platform::qt::SaveRestoreToken(driver->Desktop(), path.string(), second));
  EXPECT_EQ(Mode(path), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(platform::qt::ReadRestoreToken(driver->Desktop(), path.string()), second);
  EXPECT_FALSE(platform::qt::SaveRestoreToken(driver->Desktop(), path.string(), "two words"));
  EXPECT_FALSE(platform::qt::SaveRestoreToken(driver->Desktop(), path.string(), "token"));
  EXPECT_EQ(platform::qt::ReadRestoreToken(driver->Desktop(), path.string()), second);

  platform::qt::ForgetRestoreToken(path.string());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(platform::qt::ReadRestoreToken(driver->Desktop(), path.string()), "");
}

TEST_F(QtRestoreTokenTest, ForgettingALinkLeavesWhatItPointsTo) {
  const fs::path real = folder / "real";
  Write(real, "6f1c2a9e-54b3-4c1e-9d2f-0a7b8c9d0e1f\n");
  fs::create_symlink(real, folder / "link");
  fs::create_directory(folder / "folder");
  platform::qt::ForgetRestoreToken((folder / "link").string());
  platform::qt::ForgetRestoreToken((folder / "folder").string());
  EXPECT_FALSE(fs::is_symlink(folder / "link"));
  EXPECT_TRUE(fs::exists(real));
  EXPECT_TRUE(fs::is_directory(folder / "folder"));
}

// The portal refuses a token not of its form with an error, at every start: such a file is none.
TEST_F(QtRestoreTokenTest, OnlyARegularFileHoldingOneUuidIsAToken) {
  const std::string uuid = "6f1c2a9e-54b3-4c1e-9d2f-0a7b8c9d0e1f";
  const fs::path real = folder / "real";
  Write(real, uuid);
  fs::create_symlink(real, folder / "link");
  ::mkfifo((folder / "pipe").c_str(), 0600);
  fs::create_directory(folder / "folder");
  Write(folder / "newline", uuid + "\n");
  Write(folder / "upper", "6F1C2A9E-54B3-4C1E-9D2F-0A7B8C9D0E1F");
  Write(folder / "word", "token");
  Write(folder / "longest", std::string(100000, 'a'));
  Write(folder / "lines", uuid + "\n" + uuid + "\n");
  Write(folder / "empty", "");
  Write(folder / "short", uuid.substr(1));
  Write(folder / "longer", uuid + "0");
  Write(folder / "nothex", "6f1c2a9e-54b3-4c1e-9d2f-0a7b8c9d0e1g");
  Write(folder / "dashes", "6f1c2a9e54b3-4c1e-9d2f-0a7b8c9d0e1f-");
  Write(folder / "braced", "{6f1c2a9e-54b3-4c1e-9d2f-0a7b8c9d0e}");
  struct Case {
    const char* name;
    std::string expected;
  };
  const Case cases[] = {
      {"real", uuid},  {"newline", uuid}, {"upper", "6F1C2A9E-54B3-4C1E-9D2F-0A7B8C9D0E1F"},
      {"link", ""},    {"pipe", ""},      {"folder", ""},
      {"word", ""},    {"longest", ""},   {"lines", ""},
      {"empty", ""},   {"short", ""},     {"longer", ""},
      {"nothex", ""},  {"dashes", ""},    {"braced", ""},
      {"missing", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::qt::ReadRestoreToken(driver->Desktop(), (folder / c.name).string()), c.expected) << c.name;
}

}  // namespace
