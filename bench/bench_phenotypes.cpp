// Phenotypic values: BRLIB_PHENOTYPEVALUES for 10,000 individuals, 2 traits and 2 environment
// slots. Prints the cost per individual per value and its ratio to the cost of the normal draws
// it needs (one per individual per value, plus one per plot and trait with plots).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "AdditiveBenchSystem.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_PhenotypeValues.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIndividuals = 10000;
constexpr int kTraits = 2;
constexpr int kETs = 2;
constexpr int kGenesPerTrait = 10;

// Two traits of ten additive two-allele genes each, with within and among errors.
void load_system() {
  benchsystem::load_additive_system(kTraits, kETs, kGenesPerTrait, kTraits * kGenesPerTrait);
}

brlib::Population make_population(int slots, int plots) {
  using namespace brlib;
  num::RNSET(123457);
  Population p;
  p.PopSize = kIndividuals;
  BRLIB_INITIALISE(1, p);
  for (int i = 1; i <= kIndividuals; ++i)
    for (int g = 1; g <= ge_system().NumGenes; ++g)
      for (int h = 1; h <= 2; ++h) p.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
  p.Values.NumPlots = plots;
  p.Values.NumEnvSlots = slots;
  p.Values.NumValueTraits = kTraits;
  BRLIB_INITIALISE(3, p);
  for (int k = 1; k <= kTraits; ++k) p.Values.ValueTraits(k) = k;
  for (int i = 1; i <= kIndividuals; ++i)
    for (int s = 1; s <= slots; ++s) p.Values.EnvSlotET(i, s) = 1 + (i + s) % kETs;
  return p;
}

// Runs `operation` once per iteration, next to the normal draws it needs, and reports the cost
// per individual per value and the ratio of the two.
template <class Operation>
void run(benchmark::State& state, int slots, int plots, Operation operation) {
  const double values = double(kIndividuals) * kTraits * slots;
  std::vector<float> z(kIndividuals);
  double op_seconds = 0, draw_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto d0 = Clock::now();
    for (int k = 0; k < kTraits; ++k) {
      if (plots > 0) num::RNNOA(plots, z.data());
      for (int s = 0; s < slots; ++s) num::RNNOA(kIndividuals, z.data());
    }
    benchmark::DoNotOptimize(z.data());
    draw_seconds += std::chrono::duration<double>(Clock::now() - d0).count();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    operation();
    op_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["ns_per_value"] = op_seconds / (values * state.iterations()) * 1e9;
  state.counters["ns_normals_per_value"] = draw_seconds / (values * state.iterations()) * 1e9;
  state.counters["ratio_to_draws"] = op_seconds / draw_seconds;
}

void BM_PhenotypeValues(benchmark::State& state) {
  load_system();
  brlib::Population p = make_population(2, 0);
  run(state, 2, 0, [&] { brlib::BRLIB_PHENOTYPEVALUES(p, 2); });
}
BENCHMARK(BM_PhenotypeValues)->Unit(benchmark::kMillisecond);

// The errors alone (step 2): what the normal draws bound.
void BM_PhenotypeErrors(benchmark::State& state) {
  load_system();
  brlib::Population p = make_population(2, 0);
  run(state, 2, 0, [&] { brlib::BRLIB_PHENOTYPEVALUES2(p); });
}
BENCHMARK(BM_PhenotypeErrors)->Unit(benchmark::kMillisecond);

// One slot in 1,000 plots of 10 individuals.
void BM_PhenotypeValuesPlots(benchmark::State& state) {
  load_system();
  brlib::Population p = make_population(1, 1000);
  run(state, 1, 1000, [&] { brlib::BRLIB_PHENOTYPEVALUES(p, 2); });
}
BENCHMARK(BM_PhenotypeValuesPlots)->Unit(benchmark::kMillisecond);

}  // namespace
