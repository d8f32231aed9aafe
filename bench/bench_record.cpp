// One record with the variance output on, after one breeding cycle at a realistic size
// (CycleBenchSimulation.h: crossing block 1,000, 2 traits, 3 environment types), at 500 and at
// 1,000 genes.
//
// Prints the time per record split by output: the record without variance output, the ".var"
// rows (observed and theoretical variances and heritabilities, and within them design II), and
// each of the three mating designs (".13" every individual a parent, ".14" 200 parents mated
// once, ".15" 200 parents after ten rounds of random mating); then the whole record with the
// variance output on and its ratio to the breeding cycle before it. Aim: the variance output at
// most doubles the time of a cycle (record / cycle within 1). Also prints the gametes that the
// variance record makes by meiosis and its ratio to their uniform draws, one per gene and
// gamete, next to the cycle's. Thread CPU times throughout.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "CycleBenchSimulation.h"
#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "RecordOutputs.h"
#include "VarianceComponents.h"

namespace {

using brlib::RecordPart;

// Gametes of the variance record with a population of n: design II, per trait, 10 replicates of
// 2 x 25 doubled haploids and 25 x 25 crosses; ".13" a half-sib and a full-sib family of 10 for
// every individual; ".14" and ".15" the same for 200 parents drawn after 1 and 10 rounds of
// random mating of 200.
long variance_record_gametes(int n, int traits) {
  const long design2 = long(traits) * 10 * (2 * 25 + 2 * 25 * 25);
  const auto families = [](long parents) { return parents * 2 * 10 * 2; };
  return design2 + families(n) + (2 * 200 + families(200)) + (10 * 2 * 200 + families(200));
}

struct RecordSeconds {
  double plain = 0, var_rows = 0, design2 = 0, mating[3] = {0, 0, 0}, whole = 0, cycle = 0;
};

template <class F>
double timed(F&& f) {
  const double t0 = benchmeasures::cpu_seconds();
  f();
  return benchmeasures::cpu_seconds() - t0;
}

// The outputs of the variance record one by one, each on a fresh copy of the population as the
// record makes it.
void split_record(const brlib::Population& population, int cycle, RecordSeconds& s) {
  tallis::RecordWork& w = tallis::record_work();
  brlib::Population& copy = w.RecordCopy;
  const tallis::RecordIndex index{1, 1, 1, cycle};
  copy = brlib::Population{};
  tallis::copy_population(population, copy);
  s.var_rows += timed([&] { tallis::write_variance_rows(w, index); });
  s.design2 += timed([&] {
    for (int t = 1; t <= brlib::ge_system().NumTraits; ++t) {
      copy.StatSwitch = {0, 0, 0, 0, 4, 0};
      brlib::BRLIB_INITIALISE(int(RecordPart::Statistics), copy);
      copy.Stats.NCIITrait = t;
      brlib::BRLIB_CALCPOPSTATISTICS(copy);
      brlib::BRLIB_CLOSEDOWN(int(RecordPart::Statistics), copy);
    }
  });
  const struct {
    int mating_times, families;
    tallis::ResultFile file;
  } designs[] = {{-1, copy.PopSize, tallis::ResultFile::MatingDesign1},
                 {1, 200, tallis::ResultFile::MatingDesign2},
                 {10, 200, tallis::ResultFile::MatingDesign3}};
  for (int d = 0; d < 3; ++d)
    s.mating[d] += timed([&] {
      tallis::VARIANCECOMPONENTS(copy, designs[d].mating_times, designs[d].families, 10, 1, 1, 1, cycle,
                                 tallis::result_unit(designs[d].file));
    });
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), copy);
}

void BM_VarianceRecord(benchmark::State& state) {
  const int genes = int(state.range(0));
  cyclebench::Simulation simulation(genes, 1);
  tallis::CommonSettings& settings = tallis::common_settings();
  simulation.cycle();
  simulation.record();

  RecordSeconds s;
  const long gametes = variance_record_gametes(cyclebench::kRandomMated, cyclebench::kTraits);
  double draw_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    draw_seconds += cyclebench::meiosis_draw_seconds(gametes, genes);
    state.ResumeTiming();
    s.cycle += simulation.cycle().total();
    const int cycle = std::min(simulation.cycles(), settings.NumCycles);
    const brlib::Population& population = simulation.populations().RandomMated;
    settings.VarianceOutput = 0;
    s.plain += timed([&] { tallis::TALLIS_RECORDRESULTS(population, 1, 1, 1, cycle); });
    settings.VarianceOutput = 1;
    split_record(population, cycle, s);
    s.whole += simulation.record();
  }

  const double n = double(state.iterations()) / 1e3;  // milliseconds per record
  state.counters["genes"] = genes;
  state.counters["ms_cycle"] = s.cycle / n;
  state.counters["ms_record_plain"] = s.plain / n;
  state.counters["ms_var_rows"] = s.var_rows / n;
  state.counters["ms_var_design2"] = s.design2 / n;
  state.counters["ms_mating_13"] = s.mating[0] / n;
  state.counters["ms_mating_14"] = s.mating[1] / n;
  state.counters["ms_mating_15"] = s.mating[2] / n;
  state.counters["ms_record_variance"] = s.whole / n;
  state.counters["record_to_cycle"] = s.whole / s.cycle;
  state.counters["record_gametes"] = double(gametes);
  state.counters["cycle_gametes"] = double(cyclebench::kCycleGametes);
  state.counters["record_to_draws"] = s.whole / draw_seconds;
  state.counters["variance_cycle_to_plain"] = (s.cycle + s.whole) / (s.cycle + s.plain);
}
BENCHMARK(BM_VarianceRecord)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
