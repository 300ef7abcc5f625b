#include <benchmark/benchmark.h>

#include "colour/ColourText.h"
#include "platform/Exceptions.h"

namespace {

void BM_ParseRgbText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseRgbText(" 12 , 34,$FF"));
}
BENCHMARK(BM_ParseRgbText);

// A bad field ends in an exception: the price of a typing mistake.
void BM_ParseRgbTextBadField(benchmark::State& state) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(ParseRgbText("12, 3 4,5"));
    } catch (const platform::EConvertError&) {
    }
  }
}
BENCHMARK(BM_ParseRgbTextBadField);

void BM_ParseHexText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseHexText("#FF8005"));
}
BENCHMARK(BM_ParseHexText);

void BM_ParseHexTextBadShape(benchmark::State& state) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(ParseHexText("#FF80"));
    } catch (const platform::Exception&) {
    }
  }
}
BENCHMARK(BM_ParseHexTextBadShape);

void BM_ParseHexTextBadPair(benchmark::State& state) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(ParseHexText("#12#456"));
    } catch (const platform::EConvertError&) {
    }
  }
}
BENCHMARK(BM_ParseHexTextBadPair);

}  // namespace
