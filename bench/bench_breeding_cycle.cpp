// One breeding cycle at a realistic size (CycleBenchSimulation.h): the cross parents draw, the
// cycle's two rounds, the crossing-block update, the random mating and the record, at 500 and at
// 1,000 genes, so that the growth of a run's time with the genes shows.
//
// Prints the time per cycle (without and with its record), per record and per plant made by
// meiosis, and the ratio of cycle and record together to the uniform draws that the cycle's
// meiosis needs, one per gene and gamete (the floor; aim: within 2.5). All are thread CPU times;
// a first cycle, untimed, grows the storage that runs keep from cycle to cycle. Also prints the
// peak heap in use during a cycle and its record, against the genotypes of the crossing round.
//
// A run's time is (models x strategies x runs) x (run start + record + cycles x (cycle + record)),
// the run start being the crossing block's read and random mating; BM_Simulation checks that sum
// on whole simulations.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "CycleBenchSimulation.h"

namespace {

using cyclebench::kMeiosisPlants;

void BM_BreedingCycle(benchmark::State& state) {
  const int genes = int(state.range(0));
  cyclebench::Simulation simulation(genes, 0);
  simulation.cycle();
  simulation.record();

  cyclebench::Simulation::CycleSeconds cycle;
  double record_seconds = 0, draw_seconds = 0;
  long long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    draw_seconds += cyclebench::meiosis_draw_seconds(cyclebench::kCycleGametes, genes);
    benchmeasures::restart_peak();
    state.ResumeTiming();
    cycle += simulation.cycle();
    record_seconds += simulation.record();
    peak = std::max(peak, benchmeasures::peak());
  }

  const double n = double(state.iterations());
  const double whole = cycle.total() + record_seconds;
  state.counters["genes"] = genes;
  state.counters["ms_per_cycle"] = cycle.total() / n * 1e3;
  state.counters["ms_parents"] = cycle.parents / n * 1e3;
  state.counters["ms_rounds"] = cycle.breeding / n * 1e3;
  state.counters["ms_update"] = cycle.update / n * 1e3;
  state.counters["ms_random_mating"] = cycle.random_mating / n * 1e3;
  state.counters["ms_per_record"] = record_seconds / n * 1e3;
  state.counters["ms_cycle_and_record"] = whole / n * 1e3;
  state.counters["us_per_plant"] = whole / (n * kMeiosisPlants) * 1e6;
  state.counters["ms_draws"] = draw_seconds / n * 1e3;
  state.counters["ratio_to_draws"] = whole / draw_seconds;
  state.counters["peak_MB"] = double(peak) / 1e6;
  state.counters["cross_genotypes_MB"] = double(cyclebench::kCrosses) * cyclebench::kCrossPlants * genes * 2 / 1e6;
  state.counters["crossing_block"] = simulation.populations().CrossingBlock.PopSize;
  state.SetLabel("crossing block 1000, 2 traits, 3 ETs; 50 crosses x 100 plants, 100 lines x 20 plants, " +
                 std::to_string(kMeiosisPlants) + " plants by meiosis per cycle");
}
BENCHMARK(BM_BreedingCycle)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A whole simulation (genes, models, runs, cycles) through TALLIS_SIMULATION, against the sum of
// its parts: every run reads the crossing block and records cycle 0, then each cycle adds a
// cycle and a record.
void BM_Simulation(benchmark::State& state) {
  const int genes = int(state.range(0));
  const cyclebench::Extent extent{int(state.range(1)), int(state.range(2)), int(state.range(3))};
  double seconds = 0;
  for (auto _ : state) {
    testsupport::TempDir folder;
    std::ostream silent(nullptr);
    rt::set_console(&silent);
    cyclebench::write_inputs(genes, 0, extent);
    siminputs::start_simulator();
    seconds += [] {
      const double t0 = benchmeasures::cpu_seconds();
      siminputs::simulate_models();
      return benchmeasures::cpu_seconds() - t0;
    }();
    siminputs::close_simulator();
    tallis::release_cycle_storage();
    rt::set_console(nullptr);
  }
  const double n = double(state.iterations());
  const double run_cycles = double(extent.models) * extent.runs * extent.cycles;
  state.counters["ms_simulation"] = seconds / n * 1e3;
  state.counters["ms_per_run"] = seconds / (n * extent.models * extent.runs) * 1e3;
  if (run_cycles > 0) state.counters["ms_per_run_cycle"] = seconds / (n * run_cycles) * 1e3;
}
BENCHMARK(BM_Simulation)
    ->ArgNames({"genes", "models", "runs", "cycles"})
    ->Args({500, 1, 1, 0})
    ->Args({500, 1, 1, 1})
    ->Args({500, 1, 1, 4})
    ->Args({500, 1, 1, 8})
    ->Args({500, 1, 4, 4})
    ->Args({500, 4, 1, 4})
    ->Args({1000, 1, 1, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
