// Population statistics: the work values of part 0, fitness, gene frequencies, fixation, Hamming
// distances, variances and frequency tables on small hand-made systems.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_VarianceComponentsNCII.h"
#include "StatisticsTestSystem.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace {

using namespace brlib;
using namespace stattest;

class CalcPopStatistics : public ::testing::Test {
protected:
  void SetUp() override { BRLIB_CLOSEDOWN(9); }
  void TearDown() override { BRLIB_CLOSEDOWN(9); }
};

// Sets the switches and makes the arrays without computing.
void prepare(Population& pop, std::array<int, 6> levels) {
  BRLIB_CLOSEDOWN(5, pop);
  for (int k = 1; k <= 6; ++k) pop.StatSwitch(k) = levels[std::size_t(k - 1)];
  BRLIB_INITIALISE(5, pop);
}

void set_genotype(Population& pop, int i, int g, int a1, int a2) {
  pop.Genotype(i, g, 1) = std::int8_t(a1);
  pop.Genotype(i, g, 2) = std::int8_t(a2);
}

// One additive two-allele gene on trait 1 in each environment type of `freq`.
SystemLayout one_gene_system(std::vector<float> freq, int num_genes = 1) {
  SystemLayout layout;
  layout.et_freq = std::move(freq);
  layout.alleles.assign(std::size_t(num_genes), 2);
  layout.slot_traits.assign(std::size_t(num_genes), {1});
  layout.additive = {{}, {}};
  for (int g = 1; g <= num_genes; ++g) layout.additive[1].push_back({g, 1});
  return layout;
}

// ---------------------------------------------------------------------------------------------
// Work values and the entry point.

TEST_F(CalcPopStatistics, WorkValuesTakeTheTPETablesOnlyWhenEveryTraitHasThem) {
  // Trait 1 additive; trait 2 driven by one network listing both environment types, which makes
  // no TPE network set.
  SystemLayout layout;
  layout.et_freq = {0.25f, 0.75f};
  layout.num_traits = 2;
  layout.alleles = {2, 2};
  layout.slot_traits = {{1}, {2}};
  layout.additive = {{}, {{1, 1}}, {}};
  layout.networks = {{2, {2}, {1, 2}}};
  build_stat_system(layout);
  set_gene_values(1, 1, 4.0f, 4.0f, 4.0f);
  set_gene_values(1, 2, 8.0f, 8.0f, 8.0f);
  refresh_tpe();
  ASSERT_EQ(ge_system().Traits(2).NumTPEEntities, 0);

  Population pop;
  make_population(pop, 3);
  pop.StatSwitch = {1, 0, 0, 0, 0, 0};
  PopulationValues work;
  std::int32_t indicator = -5;
  BRLIB_CALCPOPSTATISTICS0(pop, work, indicator);
  EXPECT_EQ(indicator, 1);
  EXPECT_EQ(work.NumEnvSlots, 2);
  EXPECT_EQ(work.NumValueTraits, 2);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(work.EnvSlotET(i, 1), 1);
    EXPECT_EQ(work.EnvSlotET(i, 2), 2);
    EXPECT_EQ(work.GValue(i, 1, 1), 4.0f);
    EXPECT_EQ(work.GValue(i, 1, 2), 8.0f);
  }

  // Only trait 1: the TPE tables in one slot.
  ge_system().NumTraits = 1;
  PopulationValues tpe_work;
  BRLIB_CALCPOPSTATISTICS0(pop, tpe_work, indicator);
  EXPECT_EQ(indicator, 0);
  EXPECT_EQ(tpe_work.NumEnvSlots, 1);
  EXPECT_EQ(tpe_work.NumValueTraits, 1);
  ASSERT_EQ(tpe_work.GValue.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(tpe_work.EnvSlotET(i, 1), 0);
    EXPECT_EQ(tpe_work.GValue(i, 1, 1), 7.0f);
  }

  // Fitness level 3, or variances or frequency tables asked for: one slot per environment type.
  for (std::array<int, 6> levels : {std::array<int, 6>{3, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 2}, {7, 0, 0, 0, 0, 0}}) {
    PopulationValues per_et;
    for (int k = 1; k <= 6; ++k) pop.StatSwitch(k) = levels[std::size_t(k - 1)];
    BRLIB_CALCPOPSTATISTICS0(pop, per_et, indicator);
    EXPECT_EQ(indicator, 1);
    EXPECT_EQ(per_et.NumEnvSlots, 2);
    EXPECT_EQ(per_et.GValue(3, 1, 2), 8.0f);
  }
}

TEST_F(CalcPopStatistics, EntryPointMakesAndReleasesWorkValuesOnlyWhenNeeded) {
  build_stat_system(one_gene_system({0.5f, 0.5f}));
  Population pop;
  make_population(pop, 4);

  compute(pop, {0, 0, 0, 0, 1, 0});  // no fitness: part 1 skipped, values per environment type
  EXPECT_EQ(PerETValues(), 1);
  EXPECT_FALSE(pop.Stats.TraitMean.made());
  EXPECT_TRUE(pop.Stats.ObservedGenVar.made());
  EXPECT_FALSE(StatWorkValues().GValue.made());
  EXPECT_FALSE(StatWorkValues().EnvSlotET.made());
  EXPECT_FALSE(StatWorkValues().ValueTraits.made());

  compute(pop, {0, 0, 0, 0, 0, 0});  // nothing computed: the indicator keeps its value
  EXPECT_EQ(PerETValues(), 1);
  EXPECT_EQ(StatWorkValues().NumEnvSlots, 1);
  EXPECT_EQ(StatWorkValues().NumValueTraits, 1);

  compute(pop, {1, 0, 0, 0, 0, 0});
  EXPECT_EQ(PerETValues(), 0);
  EXPECT_FALSE(StatWorkValues().GValue.made());

  compute(pop, {7, 0, 0, 0, 0, 0});  // no fitness arrays; values still evaluated and released
  EXPECT_EQ(PerETValues(), 1);
  EXPECT_FALSE(pop.Stats.TraitMean.made());
  EXPECT_FALSE(StatWorkValues().GValue.made());

  EXPECT_NO_THROW(compute(pop, {-2, -1, -1, -1, -1, -1}));  // negative levels compute nothing
  BRLIB_CLOSEDOWN(7, pop);
}

// ---------------------------------------------------------------------------------------------
// Fitness.

TEST_F(CalcPopStatistics, FitnessMeansAndADValuesAtEachLevel) {
  build_stat_system(one_gene_system({0.25f, 0.75f}));
  set_gene_values(1, 1, 4.0f, 4.0f, 4.0f);
  set_gene_values(1, 2, 8.0f, 8.0f, 8.0f);
  refresh_tpe();
  Population pop;
  make_population(pop, 3);
  set_genotype(pop, 2, 1, 2, 1);
  set_genotype(pop, 3, 1, 2, 2);

  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    compute(pop, {level, 0, 0, 0, 0, 0});
    const PopulationStatistics& s = pop.Stats;
    EXPECT_EQ(s.TraitMean(1), 7.0f);
    EXPECT_EQ(s.TraitAD(1), 70.0f);  // worst 0, best 10
    const bool individual = level == 2 || level == 4;
    const bool per_et = level >= 3;
    EXPECT_EQ(s.IndTraitValue.made(), individual);
    EXPECT_EQ(s.TraitMeanET.made(), per_et);
    EXPECT_EQ(s.IndTraitValueET.made(), level == 4);
    if (individual)
      for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(s.IndTraitValue(i, 1), 7.0f);
        EXPECT_EQ(s.IndTraitAD(i, 1), 70.0f);
      }
    if (per_et) {
      EXPECT_EQ(s.TraitMeanET(1, 1), 4.0f);
      EXPECT_EQ(s.TraitMeanET(1, 2), 8.0f);
      EXPECT_EQ(s.TraitADET(1, 1), 40.0f);
      EXPECT_EQ(s.TraitADET(1, 2), 80.0f);
    }
    if (level == 4)
      for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(s.IndTraitValueET(i, 1, 1), 4.0f);
        EXPECT_EQ(s.IndTraitValueET(i, 1, 2), 8.0f);
        EXPECT_EQ(s.IndTraitADET(i, 1, 1), 40.0f);
        EXPECT_EQ(s.IndTraitADET(i, 1, 2), 80.0f);
      }
  }
  BRLIB_CLOSEDOWN(7, pop);
}

TEST_F(CalcPopStatistics, ADValuesOnlyWhereTheTargetRangeIsWide) {
  build_stat_system(one_gene_system({0.5f, 0.5f}));
  set_gene_values(1, 1, 2.5f, 2.5f, 2.5f);
  set_gene_values(1, 2, 2.5f, 2.5f, 2.5f);
  refresh_tpe();
  GESystem& ges = ge_system();
  Population pop;
  make_population(pop, 2);

  // Best 10, worst 0, mean 2.5: 25 percent.
  compute(pop, {2, 0, 0, 0, 0, 0});
  EXPECT_EQ(pop.Stats.TraitAD(1), 25.0f);
  EXPECT_EQ(pop.Stats.IndTraitAD(2, 1), 25.0f);

  // Environment type 1 without range: no per-environment AD value of the trait is written,
  // though type 2 has its range; the TPE values still are.
  ges.BestValue(1, 1) = 0.0005f;
  prepare(pop, {4, 0, 0, 0, 0, 0});
  pop.Stats.TraitADET.fill(-7.0f);
  pop.Stats.IndTraitADET.fill(-7.0f);
  BRLIB_CALCPOPSTATISTICS(pop);
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(pop.Stats.TraitADET(1, e), -7.0f);
    EXPECT_EQ(pop.Stats.IndTraitADET(1, 1, e), -7.0f);
  }
  EXPECT_EQ(pop.Stats.TraitMeanET(1, 1), 2.5f);
  EXPECT_EQ(pop.Stats.TraitAD(1), 25.0f);
  EXPECT_EQ(pop.Stats.IndTraitAD(1, 1), 25.0f);

  // Best equal to worst in the TPE: no TPE AD value.
  ges.BestValue(1, 3) = 0.0f;
  for (int level : {1, 2, 4}) {
    prepare(pop, {level, 0, 0, 0, 0, 0});
    pop.Stats.TraitAD.fill(-7.0f);
    if (pop.Stats.IndTraitAD.made()) pop.Stats.IndTraitAD.fill(-7.0f);
    BRLIB_CALCPOPSTATISTICS(pop);
    EXPECT_EQ(pop.Stats.TraitMean(1), 2.5f);
    EXPECT_EQ(pop.Stats.TraitAD(1), -7.0f);
    if (pop.Stats.IndTraitAD.made()) {
      EXPECT_EQ(pop.Stats.IndTraitAD(2, 1), -7.0f);
    }
  }

  // Best below worst in the TPE: the mean's AD value and level 4 test the size of the range,
  // level 2 its sign.
  ges.BestValue(1, 3) = -10.0f;
  for (int level : {1, 2, 4}) {
    SCOPED_TRACE(level);
    prepare(pop, {level, 0, 0, 0, 0, 0});
    if (pop.Stats.IndTraitAD.made()) pop.Stats.IndTraitAD.fill(-7.0f);
    BRLIB_CALCPOPSTATISTICS(pop);
    EXPECT_EQ(pop.Stats.TraitAD(1), -25.0f);
    if (pop.Stats.IndTraitAD.made()) {
      EXPECT_EQ(pop.Stats.IndTraitAD(2, 1), level == 4 ? -25.0f : -7.0f);
    }
  }
  BRLIB_CLOSEDOWN(7, pop);
}

// ---------------------------------------------------------------------------------------------
// Gene frequencies and fixation.

// Genes 1 and 2 on trait 1, gene 3 (three alleles) on trait 2, trait 3 without genes.
void build_frequency_system() {
  SystemLayout layout;
  layout.et_freq = {0.5f, 0.5f};
  layout.num_traits = 3;
  layout.alleles = {2, 2, 3};
  layout.slot_traits = {{1}, {1}, {2}};
  layout.additive = {{}, {{1, 1}, {2, 1}}, {{3, 1}}, {}};
  build_stat_system(layout);
}

TEST_F(CalcPopStatistics, GeneFrequenciesAndPolymorphicInformationContent) {
  build_frequency_system();
  GESystem& ges = ge_system();
  ges.Genes(1).BackgroundAllele = 0;
  ges.Genes(2).BackgroundAllele = 1;  // the allele of interest
  ges.Genes(3).BackgroundAllele = 3;
  Population pop;
  make_population(pop, 4);
  for (int i = 1; i <= 4; ++i) set_genotype(pop, i, 1, 1, 2);  // p = 0.5, 0.5
  // Gene 2 monomorphic; gene 3 at 0.5, 0.25, 0.25.
  set_genotype(pop, 3, 3, 2, 3);
  set_genotype(pop, 4, 3, 3, 2);

  compute(pop, {0, 2, 0, 0, 0, 0});
  const PopulationStatistics& s = pop.Stats;
  EXPECT_EQ(s.InterestAlleleFreq(1), 0.5f);
  EXPECT_EQ(s.InterestAlleleFreq(2), 1.0f);
  EXPECT_EQ(s.InterestAlleleFreq(3), 0.5f);
  EXPECT_EQ(s.BackAlleleFreq(1), 0.0f);
  EXPECT_EQ(s.BackAlleleFreq(2), 1.0f);
  EXPECT_EQ(s.BackAlleleFreq(3), 0.25f);
  EXPECT_EQ(s.MeanInterestAlleleFreq, float(2.0 / 3.0));
  EXPECT_EQ(s.TraitInterestAlleleFreq(1), 0.75f);
  EXPECT_EQ(s.TraitInterestAlleleFreq(2), 0.5f);
  EXPECT_EQ(s.TraitInterestAlleleFreq(3), 0.0f);  // no genes

  pop.Stats.MeanInterestAlleleFreq = 0.125f;
  compute(pop, {0, 3, 0, 0, 0, 0});
  EXPECT_FALSE(s.InterestAlleleFreq.made());
  EXPECT_EQ(s.MeanInterestAlleleFreq, 0.125f);  // level 3 leaves it
  EXPECT_EQ(s.GeneAlleleStats(1).AlleleFreqs(1), 0.5f);
  EXPECT_EQ(s.GeneAlleleStats(1).PIC, 0.375f);
  EXPECT_EQ(s.GeneAlleleStats(2).AlleleFreqs(2), 0.0f);
  EXPECT_EQ(s.GeneAlleleStats(2).PIC, 0.0f);
  EXPECT_EQ(s.GeneAlleleStats(3).AlleleFreqs(3), 0.25f);
  // 1 - (0.25 + 0.0625 + 0.0625) - 2 (0.25 x 0.0625 + 0.25 x 0.0625 + 0.0625 x 0.0625)
  EXPECT_EQ(s.GeneAlleleStats(3).PIC, 0.5546875f);
  BRLIB_CLOSEDOWN(7, pop);
}

TEST_F(CalcPopStatistics, AlleleFrequenciesOfGenesWithManyAllelesAndAllelesOutOfRange) {
  // Up to 4 alleles and beyond count in different ways; both must agree with a plain count.
  for (int widest : {4, 6}) {
    SystemLayout layout;
    layout.et_freq = {1.0f};
    layout.alleles = {2, widest, 3};
    layout.slot_traits = {{1}, {1}, {1}};
    layout.additive = {{}, {{1, 1}, {2, 1}, {3, 1}}};
    build_stat_system(layout);
    Population pop;
    make_population(pop, 37);
    Lcg rng{std::uint64_t(widest)};
    for (int i = 1; i <= 37; ++i)
      for (int g = 1; g <= 3; ++g) set_genotype(pop, i, g, rng.between(1, layout.alleles[std::size_t(g - 1)]),
                                                rng.between(1, layout.alleles[std::size_t(g - 1)]));
    compute(pop, {0, 3, 0, 0, 0, 0});
    for (int g = 1; g <= 3; ++g)
      for (int a = 1; a <= layout.alleles[std::size_t(g - 1)]; ++a) {
        int copies = 0;
        for (int i = 1; i <= 37; ++i) copies += (pop.Genotype(i, g, 1) == a) + (pop.Genotype(i, g, 2) == a);
        EXPECT_EQ(pop.Stats.GeneAlleleStats(g).AlleleFreqs(a), float(copies / 74.0)) << g << " " << a;
      }
    set_genotype(pop, 9, 3, 4, 1);  // gene 3 has 3 alleles
    try {
      compute(pop, {0, 0, 1, 0, 0, 0});
      ADD_FAILURE() << "no stop";
    } catch (const rt::Fatal& e) {
      EXPECT_STREQ(e.what(), "*** Error in Brlib_CalcPopStatistics *** : allele out of range: individual 9, gene 3");
    }
    BRLIB_CLOSEDOWN(7, pop);
  }
}

TEST_F(CalcPopStatistics, FixationOverallPerTraitAndPerEnvironmentType) {
  build_frequency_system();
  GESystem& ges = ge_system();
  Population pop;
  make_population(pop, 4);

  compute(pop, {0, 1, 1, 0, 0, 0});  // all homozygous for the allele of interest
  EXPECT_EQ(pop.Stats.FixedPercent, 100.0f);
  EXPECT_EQ(pop.Stats.LostPercent, 0.0f);
  for (int g = 1; g <= 3; ++g) EXPECT_EQ(pop.Stats.InterestAlleleFreq(g), 1.0f);
  EXPECT_FALSE(pop.Stats.TraitFixedLost.made());

  // Gene 1 fixed for allele 1, gene 2 lost (all 2), gene 3 segregating; in environment type 2
  // gene 1's allele of interest is 2.
  for (int i = 1; i <= 4; ++i) set_genotype(pop, i, 2, 2, 2);
  set_genotype(pop, 1, 3, 1, 3);
  ges.Genes(1).ETAlleleOfInterest(1, 2) = 2;

  compute(pop, {0, 0, 2, 0, 0, 0});
  EXPECT_FLOAT_EQ(pop.Stats.FixedPercent, 100.0f / 3.0f);
  EXPECT_FLOAT_EQ(pop.Stats.LostPercent, 100.0f / 3.0f);
  EXPECT_EQ(pop.Stats.TraitFixedLost(1, 1), 50.0f);
  EXPECT_EQ(pop.Stats.TraitFixedLost(1, 2), 50.0f);
  EXPECT_EQ(pop.Stats.TraitFixedLost(2, 1), 0.0f);
  EXPECT_EQ(pop.Stats.TraitFixedLost(2, 2), 0.0f);
  EXPECT_FALSE(pop.Stats.TraitETFixedLost.made());

  compute(pop, {0, 0, 3, 0, 0, 0});
  const auto& et = pop.Stats.TraitETFixedLost;
  EXPECT_EQ(et(1, 1, 1), 50.0f);
  EXPECT_EQ(et(1, 1, 2), 50.0f);
  EXPECT_EQ(et(1, 2, 1), 0.0f);  // differs from the TPE
  EXPECT_EQ(et(1, 2, 2), 100.0f);
  EXPECT_EQ(pop.Stats.TraitFixedLost(1, 1), 50.0f);
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(et(3, e, j), 0.0f);  // trait without genes

  // A level without per-trait arrays gives the overall percentages only.
  pop.Stats.FixedPercent = 0.0f;
  EXPECT_NO_THROW(compute(pop, {0, 0, 5, 0, 0, 0}));
  EXPECT_FLOAT_EQ(pop.Stats.FixedPercent, 100.0f / 3.0f);
  BRLIB_CLOSEDOWN(7, pop);
}

// ---------------------------------------------------------------------------------------------
// Hamming distances.

TEST_F(CalcPopStatistics, HammingDistancesIgnoreThePhase) {
  // Two genes; gene 1 on trait 1, gene 2 on trait 2, trait 3 without genes; two environment types.
  SystemLayout layout;
  layout.et_freq = {0.5f, 0.5f};
  layout.num_traits = 3;
  layout.alleles = {2, 2};
  layout.slot_traits = {{1}, {2}};
  layout.additive = {{}, {{1, 1}}, {{2, 1}}, {}};
  build_stat_system(layout);
  auto& target = ge_system().TargetGenotype;
  const int pairs[3][2][2] = {{{1, 1}, {1, 1}}, {{2, 2}, {2, 2}}, {{1, 2}, {1, 1}}};  // ET 1, ET 2, TPE
  for (int r = 1; r <= 3; ++r)
    for (int g = 1; g <= 2; ++g)
      for (int h = 1; h <= 2; ++h) target(r, g, h) = std::int8_t(pairs[r - 1][g - 1][h - 1]);

  Population pop;
  make_population(pop, 2);
  set_genotype(pop, 1, 1, 2, 1);  // the TPE pair (1, 2) in the other phase
  set_genotype(pop, 1, 2, 1, 1);
  set_genotype(pop, 2, 1, 1, 1);
  set_genotype(pop, 2, 2, 2, 2);

  compute(pop, {0, 0, 0, 3, 0, 0});
  const PopulationStatistics& s = pop.Stats;
  EXPECT_EQ(s.HammingTPE, 37.5f);
  EXPECT_EQ(s.HammingET(1), 37.5f);
  EXPECT_EQ(s.HammingET(2), 62.5f);
  EXPECT_EQ(s.IndHammingTPE(1), 0.0f);
  EXPECT_EQ(s.IndHammingTPE(2), 75.0f);
  EXPECT_EQ(s.IndHammingET(1, 1), 25.0f);
  EXPECT_EQ(s.IndHammingET(1, 2), 75.0f);
  EXPECT_EQ(s.IndHammingET(2, 1), 50.0f);
  EXPECT_EQ(s.IndHammingET(2, 2), 50.0f);
  EXPECT_EQ(s.HammingTrait(1), 25.0f);
  EXPECT_EQ(s.HammingTraitET(1, 1), 25.0f);
  EXPECT_EQ(s.HammingTraitET(1, 2), 75.0f);
  EXPECT_EQ(s.IndHammingTrait(1, 1), 0.0f);
  EXPECT_EQ(s.IndHammingTrait(2, 1), 50.0f);
  EXPECT_EQ(s.IndHammingTraitET(1, 1, 1), 50.0f);
  EXPECT_EQ(s.IndHammingTraitET(2, 1, 2), 100.0f);
  EXPECT_EQ(s.HammingTrait(2), 50.0f);
  EXPECT_EQ(s.HammingTraitET(2, 1), 50.0f);
  EXPECT_EQ(s.HammingTraitET(2, 2), 50.0f);
  EXPECT_EQ(s.HammingTrait(3), 0.0f);  // no genes: distance 0
  EXPECT_EQ(s.IndHammingTraitET(2, 3, 2), 0.0f);

  compute(pop, {0, 0, 0, 1, 0, 0});
  EXPECT_EQ(s.HammingTPE, 37.5f);
  EXPECT_EQ(s.HammingET(2), 62.5f);
  EXPECT_FALSE(s.HammingTrait.made());
  BRLIB_CLOSEDOWN(7, pop);
}

TEST_F(CalcPopStatistics, HammingDistanceToTheTPETargetInPercent) {
  build_stat_system(one_gene_system({1.0f}, 2));  // every target (1, 1)
  struct Case {
    int gene1[2], gene2[2];
    float expected;
  };
  const Case cases[] = {
      {{1, 1}, {1, 1}, 0.0f},    // identical
      {{2, 2}, {2, 2}, 100.0f},  // both alleles differ at every gene
      {{1, 1}, {2, 1}, 25.0f},   // one gene of two, one allele
  };
  for (const Case& c : cases) {
    Population pop;
    make_population(pop, 3);
    for (int i = 1; i <= 3; ++i) {
      set_genotype(pop, i, 1, c.gene1[0], c.gene1[1]);
      set_genotype(pop, i, 2, c.gene2[0], c.gene2[1]);
    }
    compute(pop, {0, 0, 0, 1, 0, 0});
    EXPECT_EQ(pop.Stats.HammingTPE, c.expected);
    EXPECT_EQ(pop.Stats.HammingET(1), c.expected);
    BRLIB_CLOSEDOWN(7, pop);
  }
}

// ---------------------------------------------------------------------------------------------
// Variances.

TEST(Variance, ColumnsWithDivisorNMinusOne) {
  struct Case {
    int n, m;
    std::vector<float> table;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {1, 1, {5.0f}, {0.0f}},
      {4, 1, {1, 2, 3, 4}, {1.6666666f}},
      {2, 1, {1, 3}, {2.0f}},
      {2, 3, {1, 3, 7, 7, -1, 1}, {2.0f, 0.0f, 2.0f}},
      {0, 2, {}, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    std::vector<float> result(c.expected.size(), -9.0f);
    VARIANCE(c.n, c.m, c.table.data(), result.data());
    for (std::size_t j = 0; j < result.size(); ++j) EXPECT_FLOAT_EQ(result[j], c.expected[j]);
  }
}

// Sets the genotypes of the first gene: n11 of (1,1), n12 of (1,2), the rest (2,2).
void set_counts(Population& pop, int n11, int n12) {
  for (int i = 1; i <= pop.PopSize; ++i) {
    const int a1 = i <= n11 + n12 ? 1 : 2;
    const int a2 = i <= n11 ? 1 : 2;
    set_genotype(pop, i, 1, a1, a2);
  }
}

TEST_F(CalcPopStatistics, TheoreticalVariancesAndHeritabilities) {
  struct Case {
    int interest;
    int n11, n12, size;
    float g11, g12, g22;
    float additive, dominance;
  };
  const Case cases[] = {
      {1, 1, 2, 4, 2.0f, 1.0f, 0.0f, 0.5f, 0.0f},          // p = 0.5, no dominance
      {1, 81, 18, 100, 2.0f, 2.0f, 0.0f, 0.0072f, 0.0324f},  // interest allele at 0.9, complete dominance
      {2, 81, 18, 100, 2.0f, 2.0f, 0.0f, 0.0072f, 0.0324f},  // interest allele at 0.1
  };
  for (const Case& c : cases)
    for (int frequency_level : {0, 3}) {
      SCOPED_TRACE(testing::Message() << c.size << " interest " << c.interest << " level " << frequency_level);
      build_stat_system(one_gene_system({1.0f}), 0.5f);
      ge_system().Genes(1).AlleleOfInterest = std::int8_t(c.interest);
      set_gene_values(1, 1, c.g11, c.g12, c.g22);
      Population pop;
      make_population(pop, c.size);
      set_counts(pop, c.n11, c.n12);

      compute(pop, {0, frequency_level, 0, 0, 3, 0});
      const PopulationStatistics& s = pop.Stats;
      const float genetic = c.additive + c.dominance;
      EXPECT_NEAR(s.TheoreticalVar(1, 1, 2), c.additive, 1e-6);
      EXPECT_NEAR(s.TheoreticalVar(1, 1, 3), c.dominance, 1e-6);
      EXPECT_NEAR(s.TheoreticalVar(1, 1, 1), genetic, 1e-6);
      EXPECT_NEAR(s.Heritability(1, 1, 1), c.additive / (genetic + 0.5f), 1e-6);
      EXPECT_NEAR(s.Heritability(1, 1, 2), genetic / (genetic + 0.5f), 1e-6);
      // A population in Hardy-Weinberg proportions: the observed variance (divisor n - 1) is the
      // theoretical genetic variance times n / (n - 1).
      EXPECT_NEAR(s.ObservedGenVar(1, 1) * float(c.size - 1) / float(c.size), genetic, 1e-6);
      BRLIB_CLOSEDOWN(7, pop);
    }
}

TEST_F(CalcPopStatistics, TheoreticalVariancesOnlyForTwoAlleleAdditiveTraits) {
  // Trait 1: a three-allele gene; trait 2: a network; trait 3: one two-allele gene, no error.
  SystemLayout layout;
  layout.et_freq = {0.5f, 0.5f};
  layout.num_traits = 3;
  layout.alleles = {3, 2, 2};
  layout.slot_traits = {{1}, {2}, {3}};
  layout.additive = {{}, {{1, 1}}, {}, {{3, 1}}};
  layout.networks = {{2, {2}, {1}}, {2, {2}, {2}}};
  build_stat_system(layout, 0.0f);
  set_gene_values(3, 1, 1.0f, 0.0f, -1.0f);
  set_gene_values(3, 2, 1.0f, 0.0f, -1.0f);
  Population pop;
  make_population(pop, 6);  // gene 3 fixed: no genetic variance, no error

  compute(pop, {0, 0, 0, 0, 2, 0});
  EXPECT_EQ(pop.StatSwitch(2), 1);  // raised by the allocation
  const PopulationStatistics& s = pop.Stats;
  for (int t = 1; t <= 2; ++t)
    for (int e = 1; e <= 2; ++e) {
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.TheoreticalVar(t, e, k), -1.0f);
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(s.Heritability(t, e, k), -1.0f);
    }
  for (int e = 1; e <= 2; ++e) {
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.TheoreticalVar(3, e, k), 0.0f);
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(s.Heritability(3, e, k), -1.0f);  // 0 / 0: no value
  }

  // Gene frequencies switched off after the allocation: nothing to read, no values.
  set_genotype(pop, 1, 3, 1, 2);
  prepare(pop, {0, 0, 0, 0, 2, 0});
  pop.StatSwitch(2) = 0;
  BRLIB_CALCPOPSTATISTICS(pop);
  EXPECT_EQ(s.TheoreticalVar(3, 1, 1), -1.0f);
  pop.StatSwitch(2) = 1;
  BRLIB_CLOSEDOWN(7, pop);
}

TEST_F(CalcPopStatistics, VarianceLevelsOneToThreeDrawNothing) {
  build_stat_system(one_gene_system({0.3f, 0.7f}, 3));
  Population pop;
  make_population(pop, 5);
  num::RNSET(12345);
  compute(pop, {4, 3, 3, 3, 3, 3});
  EXPECT_EQ(num::RNGET(), 12345);
  BRLIB_CLOSEDOWN(7, pop);
}

TEST_F(CalcPopStatistics, VarianceLevelFourRunsTheDesignIIWithThePopulationsSettings) {
  build_stat_system(one_gene_system({0.5f, 0.5f}, 4));
  Lcg rng(5);
  for (int g = 1; g <= 4; ++g)
    for (int e = 1; e <= 2; ++e) set_gene_values(g, e, rng.value(), rng.value(), rng.value());
  Population pop;
  make_population(pop, 30);
  random_mating(pop, {0.5, 0.3, 0.6, 0.5}, rng);
  pop.Stats.NCIIParents = 6;
  pop.Stats.NCIIReplicates = 3;

  num::RNSET(4711);
  compute(pop, {0, 0, 0, 0, 4, 0});
  const std::int32_t after = num::RNGET();
  EXPECT_NE(after, 4711);
  EXPECT_EQ(pop.Stats.NCIIParents, 6);
  EXPECT_EQ(pop.Stats.NCIIReplicates, 3);

  NCIIVector mean, sd;
  num::RNSET(4711);
  BRLIB_VARIANCECOMPONENTSNCII(pop, 6, 3, 1, mean, sd);
  EXPECT_EQ(num::RNGET(), after);
  EXPECT_TRUE(pop.Stats.NCIIMean == mean);
  EXPECT_TRUE(pop.Stats.NCIISD == sd);
  EXPECT_NE(mean(1), 0.0f);
  BRLIB_CLOSEDOWN(7, pop);
}

// ---------------------------------------------------------------------------------------------
// Frequency tables.

class FrequencyTables : public CalcPopStatistics {
protected:
  // One gene on trait 1, values AA 0, Aa 5, aa 10 (worst 0, best 10); TPE target pair (1, 2).
  void SetUp() override {
    CalcPopStatistics::SetUp();
    build_stat_system(one_gene_system({1.0f}));
    set_gene_values(1, 1, 0.0f, 5.0f, 10.0f);
    refresh_tpe();
    ge_system().TargetGenotype(2, 1, 2) = 2;
    make_population(pop, 4);
    set_genotype(pop, 1, 1, 1, 1);  // value 0, distance 1
    set_genotype(pop, 2, 1, 2, 2);  // value 10, distance 1
    set_genotype(pop, 3, 1, 1, 2);  // value 5, distance 0
    set_genotype(pop, 4, 1, 2, 1);  // value 5, distance 2 (other phase)
  }
  void TearDown() override {
    BRLIB_CLOSEDOWN(7, pop);
    CalcPopStatistics::TearDown();
  }
  Population pop;
};

TEST_F(FrequencyTables, OneWayTableOfTPEValues) {
  compute(pop, {0, 0, 0, 0, 0, 1});
  const auto& f = pop.Stats.FreqTable;
  EXPECT_FALSE(pop.Stats.TwoWayTable.made());
  const double w = (10.0 - 0.00001) / 19.0;
  for (int k = 1; k <= 21; ++k) {
    SCOPED_TRACE(k);
    const float expected = k == 1 || k == 21 ? 25.0f : k == 11 ? 50.0f : 0.0f;
    EXPECT_EQ(f(k, 1), expected);
    const double mark = k == 1 ? 0.0 : k == 21 ? 100.0 : (k - 1.5) * w * 10.0;
    EXPECT_NEAR(f(k, 2), mark, 1e-3);
  }

  // Values beyond the worst and the best fall into the end classes.
  set_gene_values(1, 1, -1.0f, 5.0f, 11.0f);
  refresh_tpe();
  compute(pop, {0, 0, 0, 0, 0, 1});
  EXPECT_EQ(f(1, 1), 25.0f);
  EXPECT_EQ(f(21, 1), 25.0f);
}

TEST_F(FrequencyTables, TwoWayTableComparesHomologuesAsStored) {
  compute(pop, {0, 0, 0, 0, 0, 2});
  EXPECT_FALSE(pop.Stats.FreqTable.made());
  const auto& table = pop.Stats.TwoWayTable;
  double total = 0.0;
  for (int x = 1; x <= 20; ++x)
    for (int y = 1; y <= 21; ++y) total += table(x, y);
  EXPECT_EQ(total, 100.0);
  // Distance 0 is class 1, 1 is class 10 and 2 (the top of the range) class 19 of 20.
  EXPECT_EQ(table(10, 1), 25.0f);
  EXPECT_EQ(table(10, 21), 25.0f);
  EXPECT_EQ(table(1, 11), 25.0f);
  EXPECT_EQ(table(19, 11), 25.0f);
  const double w = 2.0 / 18.0;
  EXPECT_NEAR(pop.Stats.HamClassMarks(1), -w / 2, 1e-6);
  EXPECT_NEAR(pop.Stats.HamClassMarks(10), 8.5 * w, 1e-6);
  EXPECT_NEAR(pop.Stats.HamClassMarks(20), 2.0 + w / 2, 1e-6);
  EXPECT_EQ(pop.Stats.ValueClassMarks(1), 0.0f);
  EXPECT_EQ(pop.Stats.ValueClassMarks(21), 100.0f);
  EXPECT_NEAR(pop.Stats.ValueClassMarks(11), 9.5 * (10.0 - 0.00001) / 19.0 * 10.0, 1e-3);

  // Level 3 gives both tables, the same as each alone.
  compute(pop, {0, 0, 0, 0, 0, 3});
  EXPECT_EQ(pop.Stats.FreqTable(11, 1), 50.0f);
  EXPECT_EQ(table(19, 11), 25.0f);
}

TEST_F(FrequencyTables, NoTablesWhenBestDoesNotExceedWorst) {
  ge_system().BestValue(1, 2) = 0.0f;
  prepare(pop, {0, 0, 0, 0, 0, 3});
  pop.Stats.FreqTable.fill(3.0f);
  pop.Stats.TwoWayTable.fill(3.0f);
  EXPECT_NO_THROW(BRLIB_CALCPOPSTATISTICS(pop));
  for (int k = 1; k <= 21; ++k)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(pop.Stats.FreqTable(k, j), 0.0f);
  for (int x = 1; x <= 20; ++x)
    for (int y = 1; y <= 21; ++y) EXPECT_EQ(pop.Stats.TwoWayTable(x, y), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Levels whose arrays were not made.

TEST_F(CalcPopStatistics, LevelsWithoutArraysWriteNothing) {
  build_frequency_system();
  Population pop;
  make_population(pop, 3);
  prepare(pop, {1, 0, 0, 0, 0, 0});
  pop.StatSwitch = {4, 3, 3, 3, 3, 3};  // changed after the allocation
  EXPECT_NO_THROW(BRLIB_CALCPOPSTATISTICS(pop));
  EXPECT_EQ(pop.Stats.TraitMean(1), 0.0f);
  EXPECT_EQ(pop.Stats.FixedPercent, 100.0f);  // the overall fixation needs no array
  pop.StatSwitch = {1, 0, 0, 4, 0, 4};        // levels that make nothing
  EXPECT_NO_THROW(BRLIB_CALCPOPSTATISTICS(pop));
  BRLIB_CLOSEDOWN(7, pop);
}

}  // namespace
