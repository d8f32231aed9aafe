// Selection indices: the optimum index for a family of 1,000 plants and 4 components, and the
// marker-assisted indices for 1,000 plants and 200 markers. Prints the cost per plant and its
// ratio to the cost of the family's plant values (TALLIS_FINDGPVALUES without composites: marker
// scores, genotypic values and phenotype errors of every trait); the aim is a ratio below 1.
// The argument is the number of genes per trait of the 4 traits: 10 (a toy genome, where the
// plant values cost least) and 1,000.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "AdditiveBenchSystem.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Population.h"
#include "StrategySet.h"
#include "Tallis_FindGPValues.h"
#include "Tallis_MASIndex1.h"
#include "Tallis_MASIndex2.h"
#include "Tallis_OptimumIndex.h"
#include "numerics/Random.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlants = 1000;
constexpr int kTraits = 4;
constexpr int kMarkers = 200;  // genes 1..200, also genes of the traits
constexpr int kETs = 2;

// Genes 1..200 are two-allele markers with values 0, 1, 2.
void load_system(int genes_per_trait) {
  benchsystem::load_additive_system(kTraits, kETs, genes_per_trait, std::max(kMarkers, kTraits * genes_per_trait));
  brlib::GESystem& ge = brlib::ge_system();
  ge.MarkerSwitch = 1;
  for (int g = 1; g <= kMarkers; ++g) {
    brlib::Gene& gene = ge.Genes(g);
    gene.MarkerType = 1;
    gene.MarkerValue.make(1, 3);
    for (int c = 1; c <= 3; ++c) gene.MarkerValue(c) = float(c - 1);
  }
  brlib::Trait& markers = ge.Traits(0);
  markers.NumTraitGenes = kMarkers;
  markers.TraitGenes.make(1, kMarkers);
  markers.GeneTraitSlot.make(1, kMarkers, 0);
  for (int g = 1; g <= kMarkers; ++g) markers.TraitGenes(g) = g;
}

// The family, the round it is grown in (10 locations of 10 plots of 10 plants) and its tables.
struct Bench {
  brlib::Population family;
  tallis::SelectionRound round;
  tallis::ValueTable G, P;

  explicit Bench(int genes_per_trait) {
    load_system(genes_per_trait);
    tallis::release_composite_traits();
    num::RNSET(123457);
    family.PopSize = kPlants;
    brlib::BRLIB_INITIALISE(1, family);
    for (int i = 1; i <= kPlants; ++i)
      for (int g = 1; g <= brlib::ge_system().NumGenes; ++g)
        for (int h = 1; h <= 2; ++h) family.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
    round.PlotsPerLocation = 10;
    round.PlantsPerPlot = 10;
    round.NumTestLocations = 10;
    round.UsedETs.make(1, 10);
    for (int t = 1; t <= 10; ++t) round.UsedETs(t) = 1 + t % kETs;
    plant_values();
  }
  ~Bench() { brlib::BRLIB_CLOSEDOWN(9); }

  void plant_values() { tallis::TALLIS_FINDGPVALUES(family, round, 0, G, P); }
};

// Times `index` once per iteration next to the family's plant values.
template <class Index>
void run(benchmark::State& state, Bench& b, Index index) {
  double index_seconds = 0, values_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto v0 = Clock::now();
    b.plant_values();
    values_seconds += std::chrono::duration<double>(Clock::now() - v0).count();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    index();
    index_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double per_plant = 1e9 / (double(kPlants) * double(state.iterations()));
  state.counters["ns_per_plant"] = index_seconds * per_plant;
  state.counters["ns_plant_values_per_plant"] = values_seconds * per_plant;
  state.counters["ratio_to_plant_values"] = index_seconds / values_seconds;
}

void BM_OptimumIndex(benchmark::State& state) {
  Bench b(int(state.range(0)));
  brlib::Array2<float> g, z;
  g.make(1, kPlants, 1, kTraits);
  z.make(1, kPlants, 1, kTraits);
  const std::vector<float> w = {1.0f, 0.5f, -0.5f, 2.0f};
  std::vector<float> H(kPlants), I(kPlants);
  run(state, b, [&] {
    for (int i = 1; i <= kPlants; ++i)
      for (int j = 1; j <= kTraits; ++j) g(i, j) = b.G(i, j), z(i, j) = b.P(i, j);
    tallis::TALLIS_OPTIMUMINDEX(kPlants, kTraits, g, z, w, H, I);
    benchmark::DoNotOptimize(I.data());
  });
}
BENCHMARK(BM_OptimumIndex)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

template <int Kind>
void BM_MASIndex(benchmark::State& state) {
  Bench b(int(state.range(0)));
  std::vector<float> g(kPlants), z(kPlants), H(kPlants), I(kPlants);
  run(state, b, [&] {
    const brlib::Array2<std::int32_t> x = tallis::marker_matrix(b.family);
    for (int i = 1; i <= kPlants; ++i) g[std::size_t(i - 1)] = b.G(i, 1), z[std::size_t(i - 1)] = b.P(i, 1);
    if constexpr (Kind == 4) tallis::TALLIS_MASINDEX1(kPlants, kMarkers, x, g, z, 1.0f, 1.0f, H, I);
    else tallis::TALLIS_MASINDEX2(kPlants, kMarkers, x, g, z, 1.0f, 1.0f, H, I);
    benchmark::DoNotOptimize(I.data());
  });
}
BENCHMARK(BM_MASIndex<4>)->Name("BM_MASIndex1")->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MASIndex<5>)->Name("BM_MASIndex2")->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
