// Meiosis: BRLIB_CROSS mode 1, 1,000 progeny from 100 parents, genes on 10 chromosomes. Prints
// the cost per gene per gamete and its ratio to the cost of the uniform draws it needs (the
// floor: one uniform per gene per gamete). Target: ratio within 1.5.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_CrossCommon.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChromosomes = 10;
constexpr int kParents = 100;
constexpr int kProgeny = 1000;

// Genes spread evenly over the chromosomes, each chromosome about 1.5 Morgans long.
void load_genes(int num_genes) {
  using namespace brlib;
  BRLIB_CLOSEDOWN(9);
  GESystem& ge = ge_system();
  ge.NumGenes = num_genes;
  ge.Genes.make(1, num_genes);
  const int per_chromosome = (num_genes + kChromosomes - 1) / kChromosomes;
  for (int g = 1; g <= num_genes; ++g)
    ge.Genes(g).RecombFreq = (g - 1) % per_chromosome == 0 ? 0.5f : std::min(0.5f, 1.5f / float(per_chromosome));
}

struct Setup {
  brlib::Population parents, progeny;
  explicit Setup(int num_genes) {
    using namespace brlib;
    load_genes(num_genes);
    num::RNSET(123457);
    parents.PopSize = kParents;
    BRLIB_INITIALISE(1, parents);
    for (int i = 1; i <= kParents; ++i)
      for (int h = 1; h <= 2; ++h)
        for (int g = 1; g <= num_genes; ++g) parents.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
    progeny.PopSize = kProgeny;
    BRLIB_INITIALISE(1, progeny);
    for (int i = 1; i <= kProgeny; ++i) {
      progeny.Parents(i, 1) = num::rnund1(kParents);
      progeny.Parents(i, 2) = num::rnund1(kParents);
    }
  }
};

// The draws a cross makes (two RNUN calls of NumGenes per progeny), timed in every iteration
// next to the operation so that both meet the same load on the machine.
struct Floor {
  std::vector<float> u;
  explicit Floor(int num_genes) : u(std::size_t(num_genes) * 2) {}
  double seconds(int num_genes, int gametes_per_progeny) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kProgeny; ++i)
      for (int k = 0; k < gametes_per_progeny; ++k) num::RNUN(num_genes, u.data() + k * num_genes);
    benchmark::DoNotOptimize(u.data());
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
};

// Runs `operation` once per iteration and reports its cost per gene per gamete and the ratio to
// the cost of its uniform draws.
template <class Operation>
void run(benchmark::State& state, int num_genes, int gametes_per_progeny, Operation operation) {
  Floor floor(num_genes);
  double op_seconds = 0, draw_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    draw_seconds += floor.seconds(num_genes, gametes_per_progeny);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    operation();
    op_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double units = double(state.iterations()) * gametes_per_progeny * num_genes * kProgeny;
  state.counters["ns_per_gene_gamete"] = op_seconds / units * 1e9;
  state.counters["ns_per_uniform"] = draw_seconds / units * 1e9;
  state.counters["ratio_to_draws"] = op_seconds / draw_seconds;
}

void BM_CrossMode1(benchmark::State& state) {
  const int num_genes = int(state.range(0));
  Setup s(num_genes);
  run(state, num_genes, 2, [&] { brlib::BRLIB_CROSS(s.parents, s.progeny, 1); });
}
BENCHMARK(BM_CrossMode1)->Arg(100)->Arg(5120)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_CrossDoubledHaploid(benchmark::State& state) {
  const int num_genes = int(state.range(0));
  Setup s(num_genes);
  run(state, num_genes, 1, [&] { brlib::BRLIB_CROSS(s.parents, s.progeny, 2); });
}
BENCHMARK(BM_CrossDoubledHaploid)->Arg(5120)->Unit(benchmark::kMillisecond);

// Random mating adds two RNUND calls of 1,000 integers to the cross.
void BM_CrossCommonRandomMating(benchmark::State& state) {
  const int num_genes = int(state.range(0));
  Setup s(num_genes);
  run(state, num_genes, 2, [&] { brlib::BRLIB_CROSSCOMMON(s.parents, s.progeny, 1); });
}
BENCHMARK(BM_CrossCommonRandomMating)->Arg(5120)->Unit(benchmark::kMillisecond);

}  // namespace
