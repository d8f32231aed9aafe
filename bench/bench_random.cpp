// The process random stream: the cost per value of the uniform, discrete-uniform and normal
// deviates, the floor that meiosis and phenotypes are measured against.

#include <benchmark/benchmark.h>

#include <vector>

#include "numerics/Random.h"

namespace {

// Time per value (printed with its unit, ns or ps), next to the items-per-second figure.
void report(benchmark::State& state, int per_iteration) {
  const double values = double(state.iterations()) * per_iteration;
  state.SetItemsProcessed(static_cast<int64_t>(values));
  state.counters["time_per_value"] =
      benchmark::Counter(values, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// RNUN on each stream path (0 portable, 1 AVX2, 2 AVX-512), side by side; the default path
// is put back after.
void BM_RNUN(benchmark::State& state) {
  const num::StreamPath saved = num::stream_path();
  if (!num::set_stream_path(static_cast<num::StreamPath>(state.range(0)))) {
    state.SkipWithError("stream path not on this processor");
    return;
  }
  const int n = int(state.range(1));
  std::vector<float> x(static_cast<std::size_t>(n));
  num::RNSET(123457);
  for (auto _ : state) {
    num::RNUN(n, x.data());
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  report(state, n);
  num::set_stream_path(saved);
}
BENCHMARK(BM_RNUN)->ArgsProduct({{0, 1, 2}, {1, 1000, 5120, 100000}});

// One inline draw per value, as a hot loop draws one uniform per gene.
void BM_rnun1(benchmark::State& state) {
  const int n = int(state.range(0));
  num::RNSET(123457);
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += num::rnun1();
    benchmark::DoNotOptimize(sum);
  }
  report(state, n);
}
BENCHMARK(BM_rnun1)->Arg(1000);

void BM_RNUND(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<int> ix(static_cast<std::size_t>(n));
  num::RNSET(123457);
  for (auto _ : state) {
    num::RNUND(n, 625, ix.data());
    benchmark::DoNotOptimize(ix.data());
    benchmark::ClobberMemory();
  }
  report(state, n);
}
BENCHMARK(BM_RNUND)->Arg(1000)->Arg(100000);

void BM_RNNOA(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<float> x(static_cast<std::size_t>(n));
  num::RNSET(123457);
  for (auto _ : state) {
    num::RNNOA(n, x.data());
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  report(state, n);
}
BENCHMARK(BM_RNNOA)->Arg(1000)->Arg(100000);

// Selection sampling, per candidate examined (one uniform each, up to the last one taken).
void BM_RNSRI(benchmark::State& state) {
  const int nsamp = int(state.range(0)), npop = int(state.range(1));
  std::vector<int> index(static_cast<std::size_t>(nsamp));
  num::RNSET(123457);
  double examined = 0;
  for (auto _ : state) {
    num::RNSRI(nsamp, npop, index.data());
    benchmark::DoNotOptimize(index.data());
    benchmark::ClobberMemory();
    examined += index.back();
  }
  state.counters["time_per_candidate"] =
      benchmark::Counter(examined, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RNSRI)->Args({3, 10})->Args({1000, 100000})->Args({50000, 100000});

}  // namespace
