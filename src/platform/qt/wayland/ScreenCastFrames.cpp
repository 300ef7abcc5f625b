#include "platform/qt/wayland/ScreenCastFrames.h"

#include <algorithm>
#include <limits>

namespace platform::qt {

namespace {

TColor Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor{red} | TColor{green} << 8 | TColor{blue} << 16;
}

}  // namespace

TColor DecodePixel(PixelLayout layout, const std::uint8_t* pixel) {
  switch (layout) {
    case PixelLayout::BGRx:
      return Rgb(pixel[2], pixel[1], pixel[0]);
    case PixelLayout::RGBx:
      return Rgb(pixel[0], pixel[1], pixel[2]);
    case PixelLayout::xRGB:
      return Rgb(pixel[1], pixel[2], pixel[3]);
    case PixelLayout::xBGR:
      return Rgb(pixel[3], pixel[2], pixel[1]);
  }
  return CLR_INVALID;
}

void TakeFrameSize(StreamPlace& place, int width, int height) {
  place.FrameWidth = width;
  place.FrameHeight = height;
  if (place.Width <= 0 || place.Height <= 0) {
    place.Width = width;
    place.Height = height;
  } else if ((place.Width > place.Height) != (width > height) && place.Width != place.Height && width != height) {
    std::swap(place.Width, place.Height);
  }
}

// A portal's place near the ends of int would overflow: the sum is taken wide, and held to int.
TPoint PointerOnDesktop(const StreamPlace& place, int frameX, int frameY) {
  const auto along = [](int start, int at, int logical, int frame) {
    const std::int64_t offset = frame > 0 ? std::int64_t{at} * logical / frame : at;
    return static_cast<int>(std::clamp<std::int64_t>(start + offset, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
  };
  return {along(place.X, frameX, place.Width, place.FrameWidth),
          along(place.Y, frameY, place.Height, place.FrameHeight)};
}

std::optional<FramePoint> FindFramePoint(std::span<const StreamPlace> places, int x, int y) {
  for (std::size_t i = 0; i < places.size(); ++i) {
    const StreamPlace& place = places[i];
    if (place.Width <= 0 || place.Height <= 0 || place.FrameWidth <= 0 || place.FrameHeight <= 0) continue;
    const std::int64_t left = std::int64_t{place.X} * place.FrameWidth / place.Width;
    const std::int64_t top = std::int64_t{place.Y} * place.FrameHeight / place.Height;
    const std::int64_t frameX = x - left, frameY = y - top;
    if (frameX >= 0 && frameX < place.FrameWidth && frameY >= 0 && frameY < place.FrameHeight) {
      return FramePoint{i, static_cast<int>(frameX), static_cast<int>(frameY)};
    }
  }
  return std::nullopt;
}

void PlaceOnMonitors(std::span<StreamPlace> places, std::span<const MonitorArea> monitors) {
  for (StreamPlace& place : places) {
    if (place.Positioned) continue;
    const auto free = [&](const MonitorArea& monitor) {
      return monitor.Width == place.Width && monitor.Height == place.Height &&
             std::none_of(places.begin(), places.end(), [&](const StreamPlace& other) {
               return other.Positioned && other.X == monitor.X && other.Y == monitor.Y;
             });
    };
    const auto alike = std::count_if(places.begin(), places.end(), [&](const StreamPlace& other) {
      return !other.Positioned && other.Width == place.Width && other.Height == place.Height;
    });
    if (alike != 1 || std::count_if(monitors.begin(), monitors.end(), free) != 1) continue;
    const MonitorArea& monitor = *std::find_if(monitors.begin(), monitors.end(), free);
    place.X = monitor.X;
    place.Y = monitor.Y;
  }
}

}  // namespace platform::qt
