#include "sampler/Countdown.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/SysUtils.h"

int CaptureThreshold(double delaySeconds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  const auto product = platform::RoundTimesTen(delaySeconds, platform::Ties::ToEven);
  std::int64_t ticks;
  if (product) {
    ticks = *product < kMin ? kMin : (*product > kMax ? kMax : *product);
  } else {
    ticks = std::signbit(delaySeconds) ? kMin : kMax;
  }
  return ticks == 0 ? 40 : static_cast<int>(ticks);
}

platform::TPoint SamplePoint(platform::TPoint pointer, int scalePercent) {
  // The products are exact in a double; only the division rounds, and nearbyint's default mode
  // sends exact halves to the even neighbour.
  const auto scale = [scalePercent](int v) {
    return static_cast<int>(std::nearbyint(static_cast<double>(v) * scalePercent / 100.0));
  };
  return {scale(pointer.X), scale(pointer.Y)};
}

std::string PositionText(platform::TPoint point) { return platform::Format("X,Y : %5d,%5d", point.X, point.Y); }

double RemainingSeconds(double delaySeconds, int stableTicks, int threshold) {
  const double remaining = delaySeconds - stableTicks * delaySeconds / threshold;
  return remaining >= 0 ? remaining : 0;  // NaN too
}
