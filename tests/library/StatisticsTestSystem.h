#pragma once
// Small G-E systems and populations for the population-statistics tests: the genotype-value test
// systems plus the target values, error tables and TPE entity lists that the statistics read,
// and a helper that runs the statistics at given levels.

#include <array>
#include <cstdint>
#include <vector>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "GenotypeValuesTestSystem.h"
#include "Population.h"

namespace stattest {

using namespace brlib;
using gvtest::Lcg;
using gvtest::SystemLayout;

// Builds the system, makes the best and worst values (0..NumTraits x 1..NumETs+1) with worst 0
// and best 10 everywhere, a within-plot error of `within` in every environment type, and the
// TPE entity lists.
inline void build_stat_system(const SystemLayout& layout, float within = 0.0f) {
  gvtest::build_system(layout);
  GESystem& ges = ge_system();
  ges.BestValue.make(0, ges.NumTraits, 1, ges.NumETs + 1, 10.0f);
  ges.WorstValue.make(0, ges.NumTraits, 1, ges.NumETs + 1, 0.0f);
  for (int t = 1; t <= ges.NumTraits; ++t) ges.Traits(t).ErrorTable.make(1, ges.NumETs, 1, 3, within);
  BRLIB_DEFINETPEENTITYVALUES(1);
}

// Sets the values of the classes AA, Aa, aa of two-allele gene g in environment type e.
inline void set_gene_values(int g, int e, float aa, float ab, float bb, int slot = 1) {
  Gene& gene = ge_system().Genes(g);
  gene.GenoValue(slot, e, 1) = aa;
  gene.GenoValue(slot, e, 2) = ab;
  gene.GenoValue(slot, e, 3) = bb;
  ge_system_changed();
}

// Rebuilds the TPE entity lists after the value tables changed.
inline void refresh_tpe() { BRLIB_DEFINETPEENTITYVALUES(2); }

// A population of `size` individuals with all alleles 1.
inline void make_population(Population& pop, int size) {
  pop = Population{};
  pop.PopSize = size;
  BRLIB_INITIALISE(1, pop);
  pop.Genotype.fill(1);
}

// Random genotypes: allele 2 with probability q(g) on each homologue independently.
inline void random_mating(Population& pop, const std::vector<double>& q, Lcg& rng) {
  const GESystem& ges = ge_system();
  for (int i = 1; i <= pop.PopSize; ++i)
    for (int g = 1; g <= ges.NumGenes; ++g)
      for (int h = 1; h <= 2; ++h) {
        const double u = (double(rng.next()) + 0.5) / 2147483648.0;  // next() gives 31 bits
        pop.Genotype(i, g, h) = std::int8_t(u < q[std::size_t(g - 1)] ? 2 : 1);
      }
}

// Sets the switches, makes the statistics arrays and computes them.
inline void compute(Population& pop, std::array<int, 6> levels) {
  BRLIB_CLOSEDOWN(5, pop);
  for (int k = 1; k <= 6; ++k) pop.StatSwitch(k) = levels[std::size_t(k - 1)];
  BRLIB_INITIALISE(5, pop);
  BRLIB_CALCPOPSTATISTICS(pop);
}

}  // namespace stattest
