// The speed aims of meiosis and genotype values, side by side on every stream path the
// processor offers (0 portable, 1 AVX2, 2 AVX-512), in CPU time of the one thread:
//   - crossing at 5,120 genes: at most 0.5 ns per gene per gamete and at most 1.3 times the
//     cost of its uniforms drawn with the same stream path (ratio_to_draws);
//   - genotype values, 100,000 individuals x 5,120 additive two-allele genes, one trait, one
//     slot: at most 1.0 ns per gene per individual;
//   - a whole generation: 100,000 offspring at 5,120 genes by random mating of 1,000 parents,
//     the offspring population made by the library every time: offspring per second and the
//     peak memory of that benchmark.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_CrossCommon.h"
#include "Brlibm_GenotypeValues.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace {

using namespace brlib;

// CPU time of this thread (user and system, so page faults count), in seconds: the figures
// hold on a loaded machine too.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

constexpr int kGenes = 5120;
constexpr int kChromosomes = 10;

bool use_path(benchmark::State& state) {
  const auto path = static_cast<num::StreamPath>(state.range(0));
  if (!num::set_stream_path(path)) {
    state.SkipWithError("stream path not on this processor");
    return false;
  }
  return true;
}

// Peak resident memory since the last reset, in MiB (the kernel's high-water mark).
double peak_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Genes on 10 chromosomes of 1.5 Morgans; one trait of all genes, additive, one environment type.
void load_system() {
  BRLIB_CLOSEDOWN(9);
  GESystem& ge = ge_system();
  ge.AlleleModel = 0;
  ge.NumGenes = kGenes;
  ge.NumETs = 1;
  ge.NumTraits = 1;
  ge.ETs.make(1, 1);
  ge.ETs(1).ETFreq = 1.0f;
  ge.Genes.make(1, kGenes);
  const int per_chromosome = kGenes / kChromosomes;
  for (int g = 1; g <= kGenes; ++g) {
    Gene& gene = ge.Genes(g);
    gene.RecombFreq = (g - 1) % per_chromosome == 0 ? 0.5f : 1.5f / float(per_chromosome);
    gene.GeneTraits.make(1, 1, 1);
    gene.GenoValue.make(1, 1, 1, 1, 1, 3, 0.0f);
    for (int c = 1; c <= 3; ++c) gene.GenoValue(1, 1, c) = num::rnun1() - 0.5f;
  }
  ge.Traits.make(0, 1);
  Trait& t = ge.Traits(1);
  t.NumTraitGenes = t.NumAdditiveGenes = kGenes;
  t.TraitGenes.make(1, kGenes);
  t.GeneTraitSlot.make(1, kGenes, 1);
  t.AdditiveGenes.make(1, kGenes);
  for (int g = 1; g <= kGenes; ++g) t.TraitGenes(g) = t.AdditiveGenes(g) = g;
}

// Alleles 1 or 2 at random, from a generator of the bench's own (fast for a gigabyte).
void random_genotypes(Population& p) {
  std::uint64_t x = 88172645463325252ull;
  for (int i = 1; i <= p.PopSize; ++i)
    for (int h = 1; h <= 2; ++h) {
      std::int8_t* run = p.Genotype.homologue(i, h).data();
      for (int g = 0; g < kGenes; ++g) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        run[g] = std::int8_t(1 + (x >> 63));
      }
    }
}

Population made(int size) {
  Population p;
  p.PopSize = size;
  BRLIB_INITIALISE(1, p);
  return p;
}

// ---------------------------------------------------------------- crossing at 5,120 genes

void BM_Cross5120(benchmark::State& state) {
  if (!use_path(state)) return;
  constexpr int kParents = 100, kProgeny = 1000;
  load_system();
  num::RNSET(123457);
  Population parents = made(kParents);
  random_genotypes(parents);
  Population progeny = made(kProgeny);
  for (int i = 1; i <= kProgeny; ++i) {
    progeny.Parents(i, 1) = num::rnund1(kParents);
    progeny.Parents(i, 2) = num::rnund1(kParents);
  }
  std::vector<float> u(2 * kGenes);
  double op = 0, draws = 0;
  for (auto _ : state) {
    // The floor in the same iteration: the two gene vectors of uniforms of every progeny.
    state.PauseTiming();
    double t0 = cpu_seconds();
    for (int i = 0; i < kProgeny; ++i) {
      num::RNUN(kGenes, u.data());
      num::RNUN(kGenes, u.data() + kGenes);
    }
    benchmark::DoNotOptimize(u.data());
    draws += cpu_seconds() - t0;
    state.ResumeTiming();
    t0 = cpu_seconds();
    BRLIB_CROSS(parents, progeny, 1);
    op += cpu_seconds() - t0;
  }
  const double units = double(state.iterations()) * kProgeny * 2 * kGenes;
  state.counters["ns_per_gene_gamete"] = op / units * 1e9;
  state.counters["aim_ns"] = 0.5;
  state.counters["ns_per_uniform"] = draws / units * 1e9;
  state.counters["ratio_to_draws"] = op / draws;
  state.counters["aim_ratio"] = 1.3;
}
BENCHMARK(BM_Cross5120)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- genotype values

void BM_GenotypeValues100k(benchmark::State& state) {
  constexpr int kIndividuals = 100000;
  load_system();
  Population pop = made(kIndividuals);
  random_genotypes(pop);
  pop.Values.NumEnvSlots = 1;
  pop.Values.NumValueTraits = 1;
  BRLIB_INITIALISE(3, pop);
  pop.Values.ValueTraits(1) = 1;
  pop.Values.EnvSlotET.fill(1);
  double seconds = 0;
  for (auto _ : state) {
    const double t0 = cpu_seconds();
    BRLIB_GENOTYPEVALUES(pop, pop.Values);
    seconds += cpu_seconds() - t0;
    benchmark::DoNotOptimize(pop.Values.GValue.data());
  }
  state.counters["ns_per_gene_individual"] = seconds / (double(state.iterations()) * kGenes * kIndividuals) * 1e9;
  state.counters["aim_ns"] = 1.0;
}
BENCHMARK(BM_GenotypeValues100k)->Iterations(4)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a whole generation

void BM_Generation100k(benchmark::State& state) {
  if (!use_path(state)) return;
  constexpr int kParents = 1000, kOffspring = 100000;
  load_system();
  num::RNSET(4711);
  Population parents = made(kParents);
  random_genotypes(parents);
  reset_peak();
  Population offspring;
  // The first generation pays the page faults of the offspring table (timed apart); every
  // later one reuses its storage.
  double t0 = cpu_seconds();
  offspring.PopSize = kOffspring;
  BRLIB_INITIALISE(1, offspring);
  BRLIB_CROSSCOMMON(parents, offspring, 1);
  state.counters["first_generation_ms"] = (cpu_seconds() - t0) * 1e3;
  double seconds = 0;
  for (auto _ : state) {
    t0 = cpu_seconds();
    offspring.PopSize = kOffspring;
    BRLIB_INITIALISE(1, offspring);  // the library makes (and remakes) the offspring
    BRLIB_CROSSCOMMON(parents, offspring, 1);
    seconds += cpu_seconds() - t0;
    benchmark::DoNotOptimize(offspring.Genotype.homologue(kOffspring, 2).data());
  }
  state.counters["offspring_per_s"] = double(state.iterations()) * kOffspring / seconds;
  state.counters["peak_MiB"] = peak_mib();
}
BENCHMARK(BM_Generation100k)->DenseRange(0, 2)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
