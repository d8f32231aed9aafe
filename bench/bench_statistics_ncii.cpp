// North Carolina design II variance components with the default settings (25 males x 25 females,
// 10 replicates, trait 1) from a population of 1,000 individuals, 2 traits, 3 environment types.
// Prints the cost per cross per gene and its ratio to the cost of the uniform and normal draws
// the design needs (2n + 2n G + 2n^2 G uniforms and NumETs n^2 normal deviates per replicate).
// Argument 1: genes; argument 2: 10 or 100 environment replicates (frequencies multiples of 0.1
// or not).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_VarianceComponentsNCII.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPopSize = 1000;
constexpr int kTraits = 2;
constexpr int kETs = 3;
constexpr int kParents = 25;      // default NCIIParents
constexpr int kReplicates = 10;   // default NCIIReplicates

// Two-allele genes on 10 chromosomes, each additive for both traits with values that differ by
// environment type.
void load_system(int num_genes, int env_reps) {
  using namespace brlib;
  BRLIB_CLOSEDOWN(9);
  GESystem& ge = ge_system();
  ge.AlleleModel = 0;
  ge.NumGenes = num_genes;
  ge.NumETs = kETs;
  ge.NumTraits = kTraits;
  ge.ETs.make(1, kETs);
  const float freq10[kETs] = {0.2f, 0.3f, 0.5f}, freq100[kETs] = {0.25f, 0.35f, 0.4f};
  for (int e = 1; e <= kETs; ++e) ge.ETs(e).ETFreq = env_reps == 10 ? freq10[e - 1] : freq100[e - 1];
  ge.Genes.make(1, num_genes);
  const int per_chromosome = (num_genes + 9) / 10;
  for (int g = 1; g <= num_genes; ++g) {
    Gene& gene = ge.Genes(g);
    gene.RecombFreq = (g - 1) % per_chromosome == 0 ? 0.5f : 1.5f / float(per_chromosome);
    gene.NumGeneTraits = kTraits;
    gene.GeneTraits.make(1, kTraits);
    gene.GenoValue.make(1, kTraits, 1, kETs, 1, 3);
    for (int t = 1; t <= kTraits; ++t) {
      gene.GeneTraits(t) = t;
      for (int e = 1; e <= kETs; ++e) {
        const float a = 0.5f + 0.01f * float((g * 7 + e * 3 + t) % 50);
        gene.GenoValue(t, e, 1) = a;
        gene.GenoValue(t, e, 2) = 0.3f * a * float((g + e) % 3);
        gene.GenoValue(t, e, 3) = -a;
      }
    }
  }
  ge.Traits.make(0, kTraits);
  for (int t = 1; t <= kTraits; ++t) {
    Trait& trait = ge.Traits(t);
    trait.NumTraitGenes = trait.NumAdditiveGenes = num_genes;
    trait.TraitGenes.make(1, num_genes);
    trait.AdditiveGenes.make(1, num_genes);
    trait.GeneTraitSlot.make(1, num_genes, t);
    for (int g = 1; g <= num_genes; ++g) trait.TraitGenes(g) = trait.AdditiveGenes(g) = g;
    trait.TraitNetworks.make(1, 0);
    trait.TraitPlugins.make(1, 0);
    trait.ErrorTable.make(1, kETs, 1, 3, 1.0f);
  }
}

brlib::Population make_source(int num_genes) {
  using namespace brlib;
  Population p;
  p.PopSize = kPopSize;
  BRLIB_INITIALISE(1, p);
  for (int i = 1; i <= kPopSize; ++i)
    for (int h = 1; h <= 2; ++h)
      for (int g = 1; g <= num_genes; ++g) p.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
  return p;
}

// The draws of one call, timed in every iteration next to the operation.
double draw_seconds(int num_genes) {
  const int uniforms = 2 * kParents + 2 * kParents * num_genes;
  const int per_cross = 2 * num_genes;
  std::vector<float> u(std::size_t(uniforms > per_cross ? uniforms : per_cross));
  std::vector<float> z(std::size_t(kParents * kParents));
  const auto t0 = Clock::now();
  for (int r = 0; r < kReplicates; ++r) {
    num::RNUN(uniforms, u.data());
    for (int k = 0; k < kParents * kParents; ++k) num::RNUN(per_cross, u.data());
    for (int e = 0; e < kETs; ++e) num::RNNOA(kParents * kParents, z.data());
  }
  benchmark::DoNotOptimize(u.data());
  benchmark::DoNotOptimize(z.data());
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_VarianceComponentsNCII(benchmark::State& state) {
  const int num_genes = int(state.range(0));
  const int env_reps = int(state.range(1));
  load_system(num_genes, env_reps);
  num::RNSET(123457);
  const brlib::Population source = make_source(num_genes);
  brlib::NCIIVector mean, sd;
  double op_seconds = 0, floor_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    floor_seconds += draw_seconds(num_genes);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    brlib::BRLIB_VARIANCECOMPONENTSNCII(source, kParents, kReplicates, 1, mean, sd);
    op_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(mean.data());
  }
  const double crosses = double(state.iterations()) * kReplicates * kParents * kParents;
  state.counters["ns_per_cross_gene"] = op_seconds / (crosses * num_genes) * 1e9;
  state.counters["ns_per_cross"] = op_seconds / crosses * 1e9;
  state.counters["ratio_to_draws"] = op_seconds / floor_seconds;
  state.counters["C1"] = mean(1);
  state.counters["C2"] = mean(2);
}
BENCHMARK(BM_VarianceComponentsNCII)
    ->Args({500, 10})
    ->Args({500, 100})
    ->Args({5000, 10})
    ->Unit(benchmark::kMillisecond);

}  // namespace
