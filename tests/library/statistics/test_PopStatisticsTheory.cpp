// Population statistics against theory: the observed genetic variance of a random-mating
// population against the additive plus dominance variance from its allele frequencies, allele
// frequencies and Hamming distances against the frequencies drawn, and the two ways of forming
// TPE values against each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "StatisticsTestSystem.h"

namespace {

using namespace brlib;
using namespace stattest;

class PopStatisticsTheory : public ::testing::Test {
protected:
  void SetUp() override { BRLIB_CLOSEDOWN(9); }
  void TearDown() override { BRLIB_CLOSEDOWN(9); }
};

// Unlinked two-allele genes with additive and dominance effects, drawn independently on each
// homologue (Hardy-Weinberg and linkage equilibrium in expectation). The theoretical variances
// use the population's own allele frequencies, so only the sampling departures from equilibrium
// separate them from the observed variance: about sqrt(2 / N) = 1 % relative at N = 20000.
TEST_F(PopStatisticsTheory, ObservedGeneticVarianceMatchesAdditivePlusDominance) {
  constexpr int kGenes = 40;
  constexpr int kSize = 20000;
  SystemLayout layout;
  layout.et_freq = {0.4f, 0.6f};
  layout.alleles.assign(kGenes, 2);
  layout.slot_traits.assign(kGenes, {1});
  layout.additive = {{}, {}};
  for (int g = 1; g <= kGenes; ++g) layout.additive[1].push_back({g, 1});
  build_stat_system(layout, 1.0f);

  Lcg rng(20240611);
  std::vector<double> q(kGenes);
  for (int g = 1; g <= kGenes; ++g) {
    q[std::size_t(g - 1)] = 0.1 + 0.8 * double(rng.below(1001)) / 1000.0;
    for (int e = 1; e <= 2; ++e) {
      const float a = rng.value() / 10.0f, d = rng.value() / 10.0f;  // about -1..1
      set_gene_values(g, e, -a, d, a);
    }
  }
  refresh_tpe();

  Population pop;
  make_population(pop, kSize);
  random_mating(pop, q, rng);
  compute(pop, {0, 0, 0, 1, 3, 0});

  const PopulationStatistics& s = pop.Stats;
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    const double genetic = s.TheoreticalVar(1, e, 1);
    ASSERT_GT(genetic, 0.1);
    // Dominance well above the tolerance, so that leaving it out would show.
    EXPECT_GT(s.TheoreticalVar(1, e, 3), 0.1 * genetic);
    EXPECT_NEAR(s.TheoreticalVar(1, e, 1), s.TheoreticalVar(1, e, 2) + s.TheoreticalVar(1, e, 3), 1e-5 * genetic);
    // Observed with divisor n - 1, theory with divisor n; 4 percent is about 4 standard errors.
    const double observed = double(s.ObservedGenVar(1, e)) * (kSize - 1) / kSize;
    EXPECT_NEAR(observed / genetic, 1.0, 0.04);
    EXPECT_NEAR(s.Heritability(1, e, 2), genetic / (genetic + 1.0), 1e-6);
  }

  // Allele of interest 1 (frequency 1 - q) within 4 standard errors of the drawn frequency, and
  // the mean distance to the all-(1, 1) target: 2q of 2 alleles per gene.
  double mean_q = 0.0;
  for (int g = 1; g <= kGenes; ++g) {
    const double qg = q[std::size_t(g - 1)];
    mean_q += qg / kGenes;
    EXPECT_NEAR(s.InterestAlleleFreq(g), 1.0 - qg, 4.0 * std::sqrt(qg * (1.0 - qg) / (2.0 * kSize)));
  }
  EXPECT_NEAR(s.HammingTPE, 100.0 * mean_q, 0.2);  // about 5 standard errors
  BRLIB_CLOSEDOWN(7, pop);
}

// TPE values from the TPE tables (one slot) and from the per-environment-type values weighted
// by ETFreq differ only by float rounding, for additive genes and for a TPE network set.
TEST_F(PopStatisticsTheory, BothWaysOfFormingTPEValuesAgree) {
  SystemLayout layout;
  layout.et_freq = {0.2f, 0.3f, 0.5f};
  layout.num_traits = 2;
  layout.alleles = {2, 3, 2, 2, 2, 4, 2, 3};
  layout.slot_traits = {{1}, {1}, {1}, {1, 2}, {2}, {2}, {2}, {2}};
  layout.additive = {{}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {{4, 2}, {5, 1}, {6, 1}}};
  layout.networks = {{2, {7, 8}, {1}}, {2, {7, 8}, {2}}, {2, {7, 8}, {3}}};
  build_stat_system(layout);
  Lcg rng(77);
  gvtest::fill_random_values(rng);
  refresh_tpe();
  ASSERT_EQ(ge_system().Traits(1).NumTPEEntities, 4);
  ASSERT_EQ(ge_system().Traits(2).NumTPEEntities, 4);

  Population tpe, per_et;
  make_population(tpe, 300);
  for (int i = 1; i <= 300; ++i)
    for (int g = 1; g <= ge_system().NumGenes; ++g)
      for (int h = 1; h <= 2; ++h) tpe.Genotype(i, g, h) = std::int8_t(rng.between(1, ge_system().Genes(g).NumAlleles));
  make_population(per_et, 300);
  for (int i = 1; i <= 300; ++i)
    for (int g = 1; g <= ge_system().NumGenes; ++g)
      for (int h = 1; h <= 2; ++h) per_et.Genotype(i, g, h) = tpe.Genotype(i, g, h);

  compute(tpe, {2, 0, 0, 0, 0, 0});
  ASSERT_EQ(PerETValues(), 0);
  compute(per_et, {4, 0, 0, 0, 1, 0});
  ASSERT_EQ(PerETValues(), 1);

  // Values are sums of up to 5 terms of about 10 each: a few float steps of 64 are 1e-4.
  constexpr double kRounding = 1e-4;
  double largest = 0.0;
  for (int t = 1; t <= 2; ++t) {
    EXPECT_NEAR(tpe.Stats.TraitMean(t), per_et.Stats.TraitMean(t), kRounding);
    EXPECT_NEAR(tpe.Stats.TraitAD(t), per_et.Stats.TraitAD(t), 10.0 * kRounding);
    for (int i = 1; i <= 300; ++i) {
      const double a = tpe.Stats.IndTraitValue(i, t), b = per_et.Stats.IndTraitValue(i, t);
      largest = std::max(largest, std::fabs(a));
      ASSERT_NEAR(a, b, kRounding) << "individual " << i << " trait " << t;
    }
  }
  EXPECT_GT(largest, 5.0);  // the comparison is not between zeros

  // Level 2 with values per environment type (the variances ask for them) weights them as
  // level 4 does.
  std::vector<float> level4;
  for (int i = 1; i <= 300; ++i)
    for (int t = 1; t <= 2; ++t) level4.push_back(per_et.Stats.IndTraitValue(i, t));
  compute(per_et, {2, 0, 0, 0, 1, 0});
  ASSERT_EQ(PerETValues(), 1);
  for (int i = 1; i <= 300; ++i)
    for (int t = 1; t <= 2; ++t)
      ASSERT_EQ(per_et.Stats.IndTraitValue(i, t), level4[std::size_t((i - 1) * 2 + t - 1)]) << i << " " << t;
  BRLIB_CLOSEDOWN(7, tpe);
  BRLIB_CLOSEDOWN(7, per_et);
}

}  // namespace
