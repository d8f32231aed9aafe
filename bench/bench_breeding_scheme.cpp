// A whole breeding scheme (BreedingSchemeInputs.h), 10 runs of 10 cycles, through
// TALLIS_SIMULATION at 1,000, 5,120 and 20,000 genes, so that the growth of its cost with the
// genome shows: the parts that repeat per family should not grow faster than the genes.
//
// Prints the time per cycle per 1,000 plants made by meiosis, the cost of the whole scheme per
// 1,000 genes, and the ratio to the uniform draws that the scheme's meiosis needs, one per gene
// and gamete (the floor). All are thread CPU times; the reading of the inputs is not timed.

#include <benchmark/benchmark.h>

#include <ostream>

#include "BreedingSchemeInputs.h"
#include "CycleBenchSimulation.h"

namespace {

void BM_BreedingScheme(benchmark::State& state) {
  const int genes = int(state.range(0));
  const schemebench::Extent extent{int(state.range(1)), int(state.range(2))};
  const long cycles = long(extent.runs) * extent.cycles;
  double seconds = 0, draws = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::TempDir folder;
    std::ostream silent(nullptr);
    rt::set_console(&silent);
    schemebench::write_inputs(genes, extent);
    siminputs::start_simulator();
    state.ResumeTiming();
    const double t0 = benchmeasures::cpu_seconds();
    siminputs::simulate_models();
    seconds += benchmeasures::cpu_seconds() - t0;
    state.PauseTiming();
    siminputs::close_simulator();
    tallis::release_cycle_storage();
    rt::set_console(nullptr);
    // One run's draws, as many times as there are runs.
    draws += extent.runs * cyclebench::meiosis_draw_seconds(extent.cycles * schemebench::kCycleGametes, genes);
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["genes"] = genes;
  state.counters["s_scheme"] = seconds / n;
  const double thousands_of_plants = double(schemebench::kCyclePlants) / 1e3;
  state.counters["ms_per_cycle_per_1000_plants"] = seconds / (n * double(cycles)) * 1e3 / thousands_of_plants;
  state.counters["s_per_1000_genes"] = seconds / n / (genes / 1e3);
  state.counters["s_draws"] = draws / n;
  state.counters["ratio_to_draws"] = seconds / draws;
}
BENCHMARK(BM_BreedingScheme)
    ->ArgNames({"genes", "runs", "cycles"})
    ->Args({1000, 10, 10})
    ->Args({5120, 10, 10})
    ->Args({20000, 10, 10})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
