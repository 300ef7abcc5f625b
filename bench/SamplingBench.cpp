#include <benchmark/benchmark.h>

#include "app/Program.h"
#include "platform/headless/HeadlessDesktop.h"

namespace {

// One tick with the pointer outside the window, alternating between two spots so every tick is
// a moving tick (the dearer path: three texts and a colour).
void BM_SamplingTickMoving(benchmark::State& state) {
  platform::headless::HeadlessDesktop desktop;
  platform::TApplication app(desktop);
  auto form = CreateProgram(app);
  app.Run(*form);
  form->Timer1.SetEnabled(true);
  int i = 0;
  for (auto _ : state) {
    desktop.PlacePointer(1500 + (i++ & 1), 900);
    form->Timer1Timer();
  }
}
BENCHMARK(BM_SamplingTickMoving);

// A tick with the pointer at rest after its capture: the common idle case.
void BM_SamplingTickResting(benchmark::State& state) {
  platform::headless::HeadlessDesktop desktop;
  platform::TApplication app(desktop);
  auto form = CreateProgram(app);
  app.Run(*form);
  desktop.PlacePointer(1500, 900);
  for (int i = 0; i < 100; ++i) form->Timer1Timer();
  for (auto _ : state) form->Timer1Timer();
}
BENCHMARK(BM_SamplingTickResting);

}  // namespace
