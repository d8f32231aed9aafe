// One generation of a realistic round: TALLIS_PROPAGATIONANDSELECTION on 50 families, each
// selfed into 100 plants (10 plots of 5 plants at 2 test locations), 5,120 genes on 10
// chromosomes, 2 traits; within-family "T" 0.2, among-family "TN" 10, pedigree advance.
//
// Prints the cost per plant and its ratio to the uniform draws that the meiosis of the
// generation needs (one per gene per gamete, two gametes per plant): the floor. Aim: within 2.
// Both are thread CPU times; a first, untimed generation grows the storage that the operation
// keeps from generation to generation, as every run does once.
// Also prints the peak heap memory of the generation over what it holds before, against the
// bytes of the round's genotypes (aim: within 2), with the family count and sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "AdditiveBenchSystem.h"
#include "BenchMeasures.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Families.h"
#include "GESystem.h"
#include "GenerationFrame.h"
#include "Population.h"
#include "StrategySet.h"
#include "Tallis_FindCrossParents.h"
#include "Tallis_PropagationAndSelection.h"
#include "Text.h"
#include "numerics/Random.h"
#include "runtime/Units.h"

namespace {

using benchmeasures::cpu_seconds;

constexpr int kGenes = 5120;
constexpr int kChromosomes = 10;
constexpr int kTraits = 2;
constexpr int kETs = 2;
constexpr int kQTLPerTrait = 100;
constexpr int kFamilies = 50;
constexpr int kIncomingPlants = 20;
constexpr int kPlots = 10, kPlantsPerPlot = 5, kLocations = 2;
constexpr int kPlantsPerFamily = kPlots * kPlantsPerPlot * kLocations;

// 5,120 genes on 10 chromosomes of about 1.5 Morgans; two traits of 100 additive genes each.
void load_system() {
  benchsystem::load_additive_system(kTraits, kETs, kQTLPerTrait, kGenes);
  brlib::GESystem& ge = brlib::ge_system();
  const int per_chromosome = kGenes / kChromosomes;
  for (int g = 1; g <= kGenes; ++g)
    ge.Genes(g).RecombFreq = (g - 1) % per_chromosome == 0 ? 0.5f : 1.5f / float(per_chromosome);
}

tallis::SelectionSpecification specification(int trait, const char* mode, float value) {
  tallis::SelectionSpecification s;
  s.NumTraitIDs = 1;
  s.SelectedTraits.make(1, 1);
  s.SelectedTraits(1).TraitID = trait;
  s.SelectedTraits(1).SelectionMode = brlib::fit(mode, tallis::kSelectionModeLength);
  s.SelectedTraits(1).SelectionValue = value;
  return s;
}

struct Round {
  tallis::SelectionRound round;
  brlib::Population crossing_block;
  tallis::CrossParentsTable table;
  tallis::Families families;
  tallis::CrossNumberArray crosses;
  tallis::PedigreeArray pedigrees;

  Round() {
    round.PropagationType = brlib::fit("self", tallis::kRoundTextLength);
    round.GenerationAdvance = brlib::fit("pedigree", tallis::kRoundTextLength);
    round.PlotsPerLocation = kPlots;
    round.PlantsPerPlot = kPlantsPerPlot;
    round.NumTestLocations = kLocations;
    round.TestLocationETs.make(1, kLocations);
    round.UsedETs.make(1, kLocations);
    for (int t = 1; t <= kLocations; ++t) round.TestLocationETs(t) = t;
    round.WithinFamilySelection = specification(1, "T", 0.2f);
    round.AmongFamilySelection = specification(2, "TN", 10.0f);
    tallis::make_cross_parents_table(table, kFamilies);

    // 50 incoming families of 20 plants drawn at random.
    num::RNSET(123457);
    families.clear(kGenes);
    crosses.make(1, kFamilies);
    brlib::Population p;
    p.PopSize = kIncomingPlants;
    brlib::BRLIB_INITIALISE(1, p);
    for (int f = 1; f <= kFamilies; ++f) {
      for (int i = 1; i <= kIncomingPlants; ++i)
        for (int h = 1; h <= 2; ++h)
          for (int g = 1; g <= kGenes; ++g) p.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
      families.append(p);
      crosses(f) = f;
    }
  }
};

void BM_Generation(benchmark::State& state) {
  load_system();
  tallis::release_strategy_set();
  rt::open(tallis::kTestLocationsUnit, "/tmp/bench_generation.16", rt::Status::Replace);
  const Round start;
  Round r;
  const double plants = double(kFamilies) * kPlantsPerFamily;
  std::vector<float> u(std::size_t(kGenes) * 2);
  double op_seconds = 0, draw_seconds = 0;
  long long peak_over = 0;
  // One generation from the start families; the peak heap use over what was in use before it.
  const auto generation = [&] {
    r.families = start.families;
    r.crosses = start.crosses;
    const long long base = benchmeasures::restart_peak();
    const double t0 = cpu_seconds();
    tallis::TALLIS_PROPAGATIONANDSELECTION(r.crossing_block, kFamilies, r.table, r.families, r.crosses, r.pedigrees,
                                           r.round, kPlantsPerFamily);
    const double seconds = cpu_seconds() - t0;
    peak_over = std::max(peak_over, benchmeasures::peak() - base);
    return seconds;
  };
  // The first generation of a run also grows the storage kept for the next ones: untimed.
  generation();
  for (auto _ : state) {
    state.PauseTiming();
    const double d0 = cpu_seconds();
    for (int i = 0; i < int(plants); ++i) num::RNUN(2 * kGenes, u.data());
    benchmark::DoNotOptimize(u.data());
    draw_seconds += cpu_seconds() - d0;
    state.ResumeTiming();
    op_seconds += generation();
  }
  rt::close(tallis::kTestLocationsUnit, rt::Disposition::Delete);

  const double genotype_bytes = plants * kGenes * 2;
  state.counters["ns_per_plant"] = op_seconds / (plants * state.iterations()) * 1e9;
  state.counters["ns_draws_per_plant"] = draw_seconds / (plants * state.iterations()) * 1e9;
  state.counters["ratio_to_draws"] = op_seconds / draw_seconds;
  state.counters["peak_MB"] = double(peak_over) / 1e6;
  state.counters["genotypes_MB"] = genotype_bytes / 1e6;
  state.counters["incoming_MB"] = double(start.families.total_plants()) * kGenes * 2 / 1e6;
  state.counters["peak_to_genotypes"] = double(peak_over) / genotype_bytes;
  state.counters["families_out"] = r.families.count();
  state.counters["plants_per_family_out"] = r.families.count() > 0 ? r.families.PopSize(1) : 0;
  state.SetLabel("in: 50 families x 20 plants; round: 50 x 100 plants; out: " + std::to_string(r.families.count()) +
                 " families of " + std::to_string(r.families.count() > 0 ? r.families.PopSize(1) : 0));
}
BENCHMARK(BM_Generation)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
