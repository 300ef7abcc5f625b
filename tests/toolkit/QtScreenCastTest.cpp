// The Qt backend's screen-cast reads without a desktop: the monitors' places, their frames'
// pixels, and the restore token's file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ScratchFolder.h"
#include "ToolkitDriver.h"
#include "platform/qt/wayland/RestoreToken.h"
#include "platform/qt/wayland/ScreenCastFrames.h"

namespace fs = std::filesystem;
using platform::qt::FindFramePoint;
using platform::qt::PixelLayout;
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
