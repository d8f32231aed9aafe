// Breeding operations, run for every family of every selection round:
// - plant values: TALLIS_FINDGPVALUES for a family of 1,000 plants, 5,120 genes (5,000 additive,
//   2,500 per trait, and 120 marker loci), 2 traits, 2 test locations and one weighted-sum
//   composite, next to the library's own genotype and phenotype values (BRLIB_PHENOTYPEVALUES)
//   for the same plants in the same environments: the floor it cannot avoid;
// - selection: the selection procedure keeping 1,000 of 100,000 rows with a two-entry
//   specification ("T" 0.1 on trait 1, then "TN" 1000 on trait 2), next to the two library
//   selections the entries ask for (10,000 of the 100,000 values, then 1,000 of 10,000).
// Each prints its cost per plant (per row) and the ratio to its floor.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "AdditiveBenchSystem.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_PhenotypeValues.h"
#include "Brlibm_Selection.h"
#include "GESystem.h"
#include "Population.h"
#include "StrategySet.h"
#include "Tallis_FindGPValues.h"
#include "Tallis_SelectionProcedure.h"
#include "Text.h"
#include "numerics/Random.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace tallis;

constexpr int kPlants = 1000;
constexpr int kTraits = 2;
constexpr int kETs = 2;
constexpr int kGenesPerTrait = 2500;
constexpr int kMarkers = 120;
constexpr int kGenes = kTraits * kGenesPerTrait + kMarkers;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Two traits of 2,500 additive two-allele genes each with within- and among-plot errors, then
// 120 marker loci; one composite, the sum of the two traits.
void load_system() {
  using namespace brlib;
  benchsystem::load_additive_system(kTraits, kETs, kGenesPerTrait, kGenes);
  GESystem& ge = ge_system();
  ge.MarkerSwitch = 1;
  Trait& markers = ge.Traits(0);
  markers.NumTraitGenes = kMarkers;
  markers.TraitGenes.make(1, kMarkers);
  for (int j = 1; j <= kMarkers; ++j) {
    const int g = kTraits * kGenesPerTrait + j;
    markers.TraitGenes(j) = g;
    Gene& gene = ge.Genes(g);
    gene.NumGeneTraits = 0;
    gene.MarkerType = 1;
    gene.MarkerValue.make(1, 3);
    for (int c = 1; c <= 3; ++c) gene.MarkerValue(c) = float(c - 1);
  }

  release_composite_traits();
  CompositeTraitSet& composites = composite_traits();
  composites.NumCompositeTraits = 1;
  composites.CompositeTraits.make(1, 1);
  CompositeTrait& sum = composites.CompositeTraits(1);
  sum.NumTraitIDs = 2;
  sum.CompositeKind = 1;
  sum.TraitIDs.make(1, 2);
  sum.Weights.make(1, 2, 1.0f);
  sum.TraitIDs(1) = 1;
  sum.TraitIDs(2) = 2;
}

brlib::Population make_family() {
  using namespace brlib;
  num::RNSET(123457);
  Population p;
  p.PopSize = kPlants;
  BRLIB_INITIALISE(1, p);
  for (int i = 1; i <= kPlants; ++i)
    for (int g = 1; g <= kGenes; ++g)
      for (int h = 1; h <= 2; ++h) p.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
  return p;
}

// Two test locations of 10 plots of 50 plants, in environment types 2 and 1.
SelectionRound make_round() {
  SelectionRound round;
  round.PlotsPerLocation = 10;
  round.PlantsPerPlot = 50;
  round.NumTestLocations = 2;
  round.UsedETs.make(1, 2);
  round.UsedETs(1) = 2;
  round.UsedETs(2) = 1;
  return round;
}

void BM_PlantValues(benchmark::State& state) {
  load_system();
  brlib::Population family = make_family();
  const SelectionRound round = make_round();
  // The library's values of the same plants in the same environments and plots.
  brlib::Population same = make_family();
  same.Values.NumPlots = 20;
  same.Values.NumEnvSlots = 1;
  same.Values.NumValueTraits = kTraits;
  brlib::BRLIB_INITIALISE(3, same);
  for (int k = 1; k <= kTraits; ++k) same.Values.ValueTraits(k) = k;
  for (int i = 1; i <= kPlants; ++i) same.Values.EnvSlotET(i, 1) = i <= 500 ? 2 : 1;

  ValueTable G, P;
  double op_seconds = 0, floor_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto f0 = Clock::now();
    brlib::BRLIB_PHENOTYPEVALUES(same, 2);
    floor_seconds += seconds_since(f0);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    TALLIS_FINDGPVALUES(family, round, 0, G, P);
    op_seconds += seconds_since(t0);
    benchmark::DoNotOptimize(P.data());
  }
  const double plants = double(kPlants) * double(state.iterations());
  state.counters["us_per_plant"] = op_seconds / plants * 1e6;
  state.counters["us_per_plant_library"] = floor_seconds / plants * 1e6;
  state.counters["ratio_to_library"] = op_seconds / floor_seconds;
}
BENCHMARK(BM_PlantValues)->Unit(benchmark::kMillisecond);

constexpr int kRows = 100000;
constexpr int kKeep = 1000;

void BM_SelectionProcedure(benchmark::State& state) {
  brlib::BRLIB_CLOSEDOWN(9);
  brlib::ge_system().NumTraits = kTraits;
  release_composite_traits();
  num::RNSET(123457);
  ValueTable values;
  make_value_table(values, kRows, 1);
  std::vector<float> column(kRows);
  for (int t = 1; t <= kTraits; ++t) {
    num::RNNOA(kRows, column.data());
    for (int i = 1; i <= kRows; ++i) values(i, t) = column[std::size_t(i - 1)];
  }
  // The floor's inputs: the two columns as the entries see them.
  std::vector<float> first(kRows), second(kRows / 10);
  for (int i = 1; i <= kRows; ++i) first[std::size_t(i - 1)] = values(i, 1);
  for (int i = 1; i <= kRows / 10; ++i) second[std::size_t(i - 1)] = values(i, 2);

  SelectionSpecification selection;
  selection.NumTraitIDs = 2;
  selection.SelectedTraits.make(1, 2);
  selection.SelectedTraits(1) = SelectionEntry{1, brlib::fit("T", kSelectionModeLength), 0.1f};
  selection.SelectedTraits(2) = SelectionEntry{2, brlib::fit("TN", kSelectionModeLength), float(kKeep)};

  std::vector<std::int32_t> flags(kRows);
  std::vector<int> selected(kRows / 10);
  double op_seconds = 0, floor_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto f0 = Clock::now();
    brlib::BRLIB_SELECTION(first, kRows, selected, kRows / 10, 1);
    brlib::BRLIB_SELECTION(second, kRows / 10, selected, kKeep, 1);
    floor_seconds += seconds_since(f0);
    benchmark::DoNotOptimize(selected.data());
    std::fill(flags.begin(), flags.end(), 1);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    selection_procedure(kRows, 1, values, flags, selection);
    op_seconds += seconds_since(t0);
    benchmark::DoNotOptimize(flags.data());
  }
  const double rows = double(kRows) * double(state.iterations());
  state.counters["ns_per_row"] = op_seconds / rows * 1e9;
  state.counters["ns_per_row_library_selections"] = floor_seconds / rows * 1e9;
  state.counters["ratio_to_library_selections"] = op_seconds / floor_seconds;
}
BENCHMARK(BM_SelectionProcedure)->Unit(benchmark::kMillisecond);

}  // namespace
