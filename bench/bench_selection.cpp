// Selection: BRLIB_SELECTION of 1,000 out of 100,000 candidates in each mode. Prints the cost
// per candidate and its ratio to the cost of drawing one uniform per candidate (the random
// sample examines up to every candidate, one uniform each; the other modes draw nothing and
// are bound by the sort).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Brlibm_Selection.h"
#include "numerics/Random.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCandidates = 100000;
constexpr int kSelected = 1000;

void BM_Selection(benchmark::State& state) {
  const int mode = int(state.range(0));
  num::RNSET(123457);
  std::vector<float> values(kCandidates);
  num::RNNOA(kCandidates, values.data());
  std::vector<int> selected(kSelected);
  std::vector<float> u(kCandidates);
  double op_seconds = 0, draw_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto d0 = Clock::now();
    num::RNUN(kCandidates, u.data());
    benchmark::DoNotOptimize(u.data());
    draw_seconds += std::chrono::duration<double>(Clock::now() - d0).count();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    brlib::BRLIB_SELECTION(values, kCandidates, selected, kSelected, mode);
    op_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(selected.data());
  }
  const double units = double(kCandidates) * state.iterations();
  state.counters["ns_per_candidate"] = op_seconds / units * 1e9;
  state.counters["ns_per_uniform"] = draw_seconds / units * 1e9;
  state.counters["ratio_to_uniforms"] = op_seconds / draw_seconds;
}
// 1 highest, 2 lowest, 3 middle, 4 random sample.
BENCHMARK(BM_Selection)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
