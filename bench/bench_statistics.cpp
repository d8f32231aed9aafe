// Population statistics: BRLIB_CALCPOPSTATISTICS at the levels the simulator asks for, on 1,000
// individuals x 500 genes x 2 traits x 3 environment types (every gene additive on both traits).
// Prints the cost per individual per gene, and the ratio to the genotype evaluation alone
// (part 0 with one slot per environment type), the floor every per-environment statistic pays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace brlib;

constexpr int kIndividuals = 1000;
constexpr int kGenes = 500;
constexpr int kTraits = 2;
constexpr int kETs = 3;

// Two-allele genes with random values on both traits; targets and their values from the
// per-gene best and worst classes.
void load_system() {
  BRLIB_CLOSEDOWN(9);
  GESystem& ges = ge_system();
  ges.AlleleModel = 0;
  ges.NumGenes = kGenes;
  ges.NumETs = kETs;
  ges.NumTraits = kTraits;
  ges.ETs.make(1, kETs);
  const float freq[kETs] = {0.2f, 0.3f, 0.5f};
  for (int e = 1; e <= kETs; ++e) ges.ETs(e).ETFreq = freq[e - 1];

  num::RNSET(123457);
  ges.Genes.make(1, kGenes);
  for (int g = 1; g <= kGenes; ++g) {
    Gene& gene = ges.Genes(g);
    gene.NumAlleles = 2;
    gene.NumGeneTraits = kTraits;
    gene.GeneTraits.make(1, kTraits);
    for (int k = 1; k <= kTraits; ++k) gene.GeneTraits(k) = k;
    gene.ETAlleleOfInterest.make(1, kTraits, 1, kETs, 1);
    gene.EffectType.make(1, kTraits, 1, kETs, 0);
    gene.GeneNetwork.make(1, kTraits, 1, kETs, 0);
    gene.GenePlugin.make(1, kTraits, 1, kETs, 0);
    gene.GenoValue.make(1, kTraits, 1, kETs, 1, 3, 0.0f);
    for (int k = 1; k <= kTraits; ++k)
      for (int e = 1; e <= kETs; ++e)
        for (int c = 1; c <= 3; ++c) gene.GenoValue(k, e, c) = num::rnun1() - 0.5f;
  }

  ges.Traits.make(0, kTraits);
  for (int t = 1; t <= kTraits; ++t) {
    Trait& trait = ges.Traits(t);
    trait.NumTraitGenes = trait.NumAdditiveGenes = kGenes;
    trait.TraitGenes.make(1, kGenes);
    trait.GeneTraitSlot.make(1, kGenes);
    trait.AdditiveGenes.make(1, kGenes);
    for (int g = 1; g <= kGenes; ++g) {
      trait.TraitGenes(g) = trait.AdditiveGenes(g) = g;
      trait.GeneTraitSlot(g) = t;
    }
    trait.TraitNetworks.make(1, 0);
    trait.TraitPlugins.make(1, 0);
    trait.ErrorTable.make(1, kETs, 1, 3, 1.0f);
  }

  // Best and worst genotypes of trait 1 per environment type and in the TPE; values of both traits.
  ges.TargetGenotype.make(1, kETs + 1, 1, kGenes, 1, 2, std::int8_t(1));
  ges.WorstGenotype.make(1, kETs + 1, 1, kGenes, 1, 2, std::int8_t(1));
  ges.BestValue.make(0, kTraits, 1, kETs + 1, 0.0f);
  ges.WorstValue.make(0, kTraits, 1, kETs + 1, 0.0f);
  for (int t = 1; t <= kTraits; ++t)
    for (int e = 1; e <= kETs + 1; ++e) {
      double best = 0.0, worst = 0.0;
      for (int g = 1; g <= kGenes; ++g) {
        const auto& v = ges.Genes(g).GenoValue;
        float hi = -1e30f, lo = 1e30f;
        int hi_class = 1;
        for (int c = 1; c <= 3; ++c) {
          float x = 0.0f;
          if (e <= kETs) {
            x = v(t, e, c);
          } else {
            for (int k = 1; k <= kETs; ++k) x += freq[k - 1] * v(t, k, c);
          }
          if (x > hi) hi = x, hi_class = c;
          lo = std::min(lo, x);
        }
        best += hi;
        worst += lo;
        if (t == 1) {
          ges.TargetGenotype(e, g, 1) = std::int8_t(hi_class == 3 ? 2 : 1);
          ges.TargetGenotype(e, g, 2) = std::int8_t(hi_class == 1 ? 1 : 2);
        }
      }
      ges.BestValue(t, e) = float(best);
      ges.WorstValue(t, e) = float(worst);
    }
  BRLIB_DEFINETPEENTITYVALUES(1);
}

struct Setup {
  Population pop;
  explicit Setup(std::array<int, 6> levels) {
    load_system();
    pop.PopSize = kIndividuals;
    BRLIB_INITIALISE(1, pop);
    for (int i = 1; i <= kIndividuals; ++i)
      for (int h = 1; h <= 2; ++h)
        for (int g = 1; g <= kGenes; ++g) pop.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
    for (int k = 1; k <= 6; ++k) pop.StatSwitch(k) = levels[std::size_t(k - 1)];
    BRLIB_INITIALISE(5, pop);
  }
  ~Setup() {
    BRLIB_CLOSEDOWN(7, pop);
    BRLIB_CLOSEDOWN(9);
  }
};

// Genotypic values with one slot per environment type, timed next to the statistics in every iteration.
double evaluation_seconds(Population& pop) {
  PopulationValues work;
  std::int32_t indicator = 0;
  const std::array<int, 6> saved{pop.StatSwitch(1), pop.StatSwitch(2), pop.StatSwitch(3),
                                 pop.StatSwitch(4), pop.StatSwitch(5), pop.StatSwitch(6)};
  pop.StatSwitch = {4, 0, 0, 0, 0, 0};
  const auto t0 = Clock::now();
  BRLIB_CALCPOPSTATISTICS0(pop, work, indicator);
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  for (int k = 1; k <= 6; ++k) pop.StatSwitch(k) = saved[std::size_t(k - 1)];
  benchmark::DoNotOptimize(work.GValue.data());
  return s;
}

void run(benchmark::State& state, std::array<int, 6> levels) {
  Setup s(levels);
  double stat_seconds = 0, eval_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eval_seconds += evaluation_seconds(s.pop);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    BRLIB_CALCPOPSTATISTICS(s.pop);
    stat_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double units = double(state.iterations()) * kIndividuals * kGenes;
  state.counters["ns_per_ind_gene"] = stat_seconds / units * 1e9;
  state.counters["eval_ns_per_ind_gene"] = eval_seconds / units * 1e9;
  state.counters["ratio_to_eval"] = stat_seconds / eval_seconds;
}

// Every record of a cycle: fitness 4, gene frequencies 3, fixation 2, Hamming 2.
void BM_RecordStatistics(benchmark::State& state) { run(state, {4, 3, 2, 2, 0, 0}); }
BENCHMARK(BM_RecordStatistics)->Unit(benchmark::kMillisecond);

// Crossing block and selected lines: each individual's TPE value from the TPE tables.
void BM_CrossingBlockFitness(benchmark::State& state) { run(state, {2, 0, 0, 0, 0, 0}); }
BENCHMARK(BM_CrossingBlockFitness)->Unit(benchmark::kMillisecond);

// Variance rows: observed and theoretical variances (gene frequencies raised to level 1).
void BM_VarianceRows(benchmark::State& state) { run(state, {0, 0, 0, 0, 3, 0}); }
BENCHMARK(BM_VarianceRows)->Unit(benchmark::kMillisecond);

// Population output: Hamming distances of every individual.
void BM_IndividualHamming(benchmark::State& state) { run(state, {0, 0, 0, 3, 0, 0}); }
BENCHMARK(BM_IndividualHamming)->Unit(benchmark::kMillisecond);

// Everything but the design II at its highest level, frequency tables included.
void BM_AllLevels(benchmark::State& state) { run(state, {4, 3, 3, 3, 3, 3}); }
BENCHMARK(BM_AllLevels)->Unit(benchmark::kMillisecond);

}  // namespace
