#pragma once
// The arithmetic of sampling: where to read, when to capture, what the countdown shows.

#include <string>

#include "platform/Graphics.h"

// Ticks a pointer must rest before a capture: the delay × 10 rounded on the exact product, an
// exact half to the even neighbour; 0 gives 40. A product beyond 32 bits saturates there rather
// than wrapping into a wrong or negative count.
int CaptureThreshold(double delaySeconds);

// The screen-surface pixel under a logical pointer position: each coordinate × scale / 100,
// rounded to nearest, ties to even.
platform::TPoint SamplePoint(platform::TPoint pointer, int scalePercent);

// "X,Y : %5d,%5d".
std::string PositionText(platform::TPoint point);

// Seconds left before the capture, never below 0.
double RemainingSeconds(double delaySeconds, int stableTicks, int threshold);
