// Genotypic values: BRLIB_GENOTYPEVALUES on 1,000 individuals in 4 environment slots, one trait
// of additive two-allele genes plus two-gene networks acting in half the environment types, and
// BRLIB_GENOTYPEVALUESTPE on the same trait. Prints the cost per gene per individual per slot
// next to the cost of one uniform draw (the random stream's floor).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Brlibm_Closedown.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_GenotypeValues.h"
#include "Brlibm_GenotypeValuesTPE.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace {

using namespace brlib;

constexpr int kIndividuals = 1000;
constexpr int kSlots = 4;
constexpr int kETs = 4;

// num_genes additive genes of trait 1; the last `net_genes` of them also pair up in networks,
// one network per pair and environment type so that the TPE sets are complete.
void load_system(int num_genes, int net_genes) {
  // Runs the same closedown level as ~Setup before the system is rebuilt, so each Setup fills the
  // system from that state.
  BRLIB_CLOSEDOWN(9);
  GESystem& ge = ge_system();
  ge.AlleleModel = 0;
  ge.EpistasisSwitch = 1;
  ge.NumETs = kETs;
  ge.NumTraits = 1;
  ge.NumGenes = num_genes;
  ge.ETs.make(1, kETs);
  for (int e = 1; e <= kETs; ++e) ge.ETs(e).ETFreq = 1.0f / kETs;
  ge.Genes.make(1, num_genes);
  for (int g = 1; g <= num_genes; ++g) {
    Gene& gene = ge.Genes(g);
    gene.GeneTraits.make(1, 1, 1);
    gene.GeneNetwork.make(1, 1, 1, kETs, 0);
    gene.GenePlugin.make(1, 1, 1, kETs, 0);
    // GenoValue holds one value per trait, environment type and genotype class 1..3, each a
    // uniform draw, so the values follow from the RNSET seed that Setup sets before calling
    // load_system.
    gene.GenoValue.make(1, 1, 1, kETs, 1, 3, 0.0f);
    for (int e = 1; e <= kETs; ++e)
      for (int c = 1; c <= 3; ++c) gene.GenoValue(1, e, c) = num::rnun1();
  }
  const int pairs = net_genes / 2;
  ge.NumNetworks = pairs * kETs;
  ge.Networks.make(1, ge.NumNetworks);
  for (int p = 0; p < pairs; ++p)
    for (int e = 1; e <= kETs; ++e) {
      // Networks are numbered pair by pair: pair p in environment type e is network p*kETs+e, so
      // with kETs 4 pair 0 fills 1..4 and pair 1 fills 5..8.
      EpistaticNetwork& net = ge.Networks(p * kETs + e);
      net.NumNetGenes = 2;
      net.NumCombinations = 9;
      net.NetGenes.make(1, 2);
      // Pair p takes the two highest-numbered genes not yet paired: with 100 genes, pair 0 is
      // genes 99 and 100 and pair 1 is genes 97 and 98. An odd net_genes leaves its last gene out,
      // because pairs rounds down.
      net.NetGenes(1) = num_genes - 2 * p - 1;
      net.NetGenes(2) = num_genes - 2 * p;
      net.NetMultipliers.make(1, 2);
      // Multipliers 3 and 1 with nine combinations fit two genes of three genotype classes each, 3
      // x 3 = 9 rows of NetValues.
      net.NetMultipliers(1) = 3;
      net.NetMultipliers(2) = 1;
      net.NumNetETs = 1;
      // Each network lists only environment type e, so the four networks of one pair cover every
      // type once.
      net.NetETs.make(1, 1, e);
      net.NetValues.make(1, 9, 0.0f);
      for (int r = 1; r <= 9; ++r) net.NetValues(r) = num::rnun1();
    }
  ge.Traits.make(0, 1);
  Trait& t = ge.Traits(1);
  t.NumTraitGenes = t.NumAdditiveGenes = num_genes;
  t.TraitGenes.make(1, num_genes);
  t.GeneTraitSlot.make(1, num_genes, 1);
  t.AdditiveGenes.make(1, num_genes);
  for (int g = 1; g <= num_genes; ++g) t.TraitGenes(g) = t.AdditiveGenes(g) = g;
  t.NumTraitNetworks = ge.NumNetworks;
  t.TraitNetworks.make(1, ge.NumNetworks);
  for (int w = 1; w <= ge.NumNetworks; ++w) t.TraitNetworks(w) = w;
  // TargetGenotype has kETs+1 rows, one more than the environment types, which the statistics
  // benchmark fills as the TPE row. Every allele here is 1.
  ge.TargetGenotype.make(1, kETs + 1, 1, num_genes, 1, 2, std::int8_t(1));
  BRLIB_DEFINETPEENTITYVALUES(1);
}

struct Setup {
  Population pop;
  explicit Setup(int num_genes, int net_genes) {
    num::RNSET(123457);
    load_system(num_genes, net_genes);
    pop.PopSize = kIndividuals;
    BRLIB_INITIALISE(1, pop);
    for (int i = 1; i <= kIndividuals; ++i)
      for (int h = 1; h <= 2; ++h)
        for (int g = 1; g <= num_genes; ++g) pop.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
    pop.Values.NumEnvSlots = kSlots;
    pop.Values.NumValueTraits = 1;
    BRLIB_INITIALISE(3, pop);
    pop.Values.ValueTraits(1) = 1;
    for (int i = 1; i <= kIndividuals; ++i)
      for (int s = 1; s <= kSlots; ++s) pop.Values.EnvSlotET(i, s) = s;
  }
  ~Setup() { BRLIB_CLOSEDOWN(9); }
};

void BM_GenotypeValues(benchmark::State& state) {
  Setup setup(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    BRLIB_GENOTYPEVALUES(setup.pop, setup.pop.Values);
    benchmark::DoNotOptimize(setup.pop.Values.GValue.data());
  }
  // kIsRate with kInvert reports seconds per unit. For example, 100 genes, 1,000 individuals and 4
  // slots give 400,000 units per iteration.
  state.counters["ns/gene/ind/slot"] = benchmark::Counter(
      double(state.iterations()) * double(state.range(0)) * kIndividuals * kSlots,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The arguments are the gene count and the network genes; {100, 20} gives 10 pairs and therefore
// 40 networks.
BENCHMARK(BM_GenotypeValues)->Args({100, 0})->Args({1000, 0})->Args({100, 20})->Unit(benchmark::kMicrosecond);

void BM_GenotypeValuesTPE(benchmark::State& state) {
  Setup setup(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    BRLIB_GENOTYPEVALUESTPE(setup.pop, setup.pop.Values);
    benchmark::DoNotOptimize(setup.pop.Values.GValue.data());
  }
  // The TPE version has no slots in its unit, only genes times individuals.
  state.counters["ns/gene/ind"] = benchmark::Counter(
      double(state.iterations()) * double(state.range(0)) * kIndividuals,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GenotypeValuesTPE)->Args({100, 0})->Args({1000, 0})->Args({100, 20})->Unit(benchmark::kMicrosecond);

// The floor: one uniform draw.
void BM_UniformDraw(benchmark::State& state) {
  num::RNSET(123457);
  // This uses the same seed as Setup, so the draws start from the same stream state as the other
  // benchmarks.
  for (auto _ : state) benchmark::DoNotOptimize(num::rnun1());
}
BENCHMARK(BM_UniformDraw);

}  // namespace
