#include "sampler/Countdown.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(CaptureThreshold, RoundsTheDelayTimesTenTiesToEvenAndZeroGives40) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    double seconds;
    int threshold;
  } cases[] = {
      {0.0, 40},
      {-0.0, 40},
      {49 / 1000.0, 40},
      {50 / 1000.0, 1},    // the double lies just above 0.05
      {150 / 1000.0, 1},   // just below 0.15
      {250 / 1000.0, 2},   // an exact half, to the even 2
      {450 / 1000.0, 5},   // just above 0.45
      {750 / 1000.0, 8},   // an exact half, to the even 8
      {1250 / 1000.0, 12},
      {1350 / 1000.0, 14},  // just above 1.35
      {2000 / 1000.0, 20},
      {-1000 / 1000.0, -10},
      {214748364.7, 2147483647},
      {214748364.75, kMax},  // 2147483647.5 goes to the even 2147483648, past 32 bits
      {1e300, kMax},
      {kInfinity, kMax},
      {-1e300, kMin},
      {-kInfinity, kMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(CaptureThreshold(c.seconds), c.threshold);
  }
}

TEST(SamplePoint, ScalesEachCoordinateRoundingHalvesToEven) {
  const struct {
    platform::TPoint pointer;
    int scale;
    platform::TPoint sample;
  } cases[] = {
      {{1234, 567}, 100, {1234, 567}},
      {{10, 10}, 125, {12, 12}},   // 12.5 to the even 12
      {{2, 6}, 125, {2, 8}},       // 2.5 to 2, 7.5 to 8
      {{-2, 2}, 125, {-2, 2}},     // the points that map onto themselves
      {{3, -3}, 125, {4, -4}},
      {{1920, 1080}, 125, {2400, 1350}},
      {{1, 3}, 150, {2, 4}},       // 1.5 to 2, 4.5 to 4
      {{2, 7}, 175, {4, 12}},      // 3.5 to 4, 12.25 to 12
      {{-5, 0}, 200, {-10, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointer.X << "," << c.pointer.Y << " at " << c.scale);
    const platform::TPoint sample = SamplePoint(c.pointer, c.scale);
    EXPECT_EQ(sample.X, c.sample.X);
    EXPECT_EQ(sample.Y, c.sample.Y);
  }
}

}  // namespace
