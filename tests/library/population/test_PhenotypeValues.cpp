// Phenotypic values: the environment draw, the within- and among-plot errors, the means.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_PhenotypeValues.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace brlib {
namespace {

// Record-part codes handed to BRLIB_INITIALISE and BRLIB_CLOSEDOWN. 1 makes the genotype table and
// 3 makes the value tables, which are sized by NumPlots, NumEnvSlots and NumValueTraits. 9 is what
// SetUp and TearDown pass to close the system down.
constexpr int kGenotypes = 1, kValues = 3, kReleaseSystem = 9;
// Second index of a trait's ErrorTable, which has three columns per environment type. The tests
// read column 1 as the within-plot variance and column 2 as the among-plot variance. Column 3 is
// expected never to enter the values.
constexpr int kWithin = 1, kAmong = 2, kMixture = 3;

// A system of `ets` environment types and `traits` traits with zero error tables; one two-allele
// gene that is additive for trait 1 with value 10 e + class in environment type e.
void load_system(int ets, int traits) {
  // Only the parts the phenotype steps read are made. Each error variance starts at 0, so a test
  // sees error only where it calls set_error.
  GESystem& ge = ge_system();
  ge.AlleleModel = 0;
  ge.NumETs = ets;
  ge.NumTraits = traits;
  ge.NumGenes = 1;
  ge.ETs.make(1, ets);
  // Traits are indexed from 0, so the table holds traits + 1 entries. Only traits 1..traits get an
  // error table below.
  ge.Traits.make(0, traits);
  for (int t = 1; t <= traits; ++t) ge.Traits(t).ErrorTable.make(1, ets, 1, 3, 0.0f);
  Trait& t1 = ge.Traits(1);
  t1.NumTraitGenes = t1.NumAdditiveGenes = 1;
  t1.TraitGenes.make(1, 1, 1);
  t1.GeneTraitSlot.make(1, 1, 1);
  t1.AdditiveGenes.make(1, 1, 1);
  // Empty network and plugin tables (1..0), so trait 1 takes its value from the one additive gene
  // only.
  t1.TraitNetworks.make(1, 0);
  t1.TraitPlugins.make(1, 0);
  ge.Genes.make(1, 1);
  Gene& g = ge.Genes(1);
  g.NumGeneTraits = 1;
  g.GeneTraits.make(1, 1, 1);
  // Genotypic values are indexed by the gene's trait slot, then environment type, then genotype
  // class 1..3.
  g.GenoValue.make(1, 1, 1, ets, 1, 3);
  // With ets = 2, class 3 in environment type 2 has value 23 and class 1 in type 1 has value 11.
  // The test of the whole operation checks exactly these.
  for (int e = 1; e <= ets; ++e)
    for (int c = 1; c <= 3; ++c) g.GenoValue(1, e, c) = 10.0f * e + c;
}

// Indices must lie inside the table that load_system made: trait 1..traits, et 1..ets, kind 1..3.
void set_error(int trait, int et, int kind, float variance) {
  ge_system().Traits(trait).ErrorTable(et, kind) = variance;
}

// A population of `n` individuals with its value part made; individual i carries alleles
// (1 + i % 2, 1 + i / 2 % 2), slot s of individual i is in environment type 1 + (i + s) % ets,
// value column k evaluates trait traits[k - 1], and GValue(i, k, s) = 100 i + 10 k + s.
Population make_population(int n, int slots, const std::vector<int>& traits, int plots = 0) {
  Population p;
  p.PopSize = n;
  BRLIB_INITIALISE(kGenotypes, p);
  for (int i = 1; i <= n; ++i) {
    // Individuals 1, 2, 3 and 4 get alleles (2,1), (1,2), (2,2) and (1,1), so every genotype class
    // appears once n reaches 4.
    p.Genotype(i, 1, 1) = std::int8_t(1 + i % 2);
    p.Genotype(i, 1, 2) = std::int8_t(1 + i / 2 % 2);
  }
  // The sizes must be set before BRLIB_INITIALISE(kValues) makes the value tables to them.
  p.Values.NumPlots = plots;
  p.Values.NumEnvSlots = slots;
  p.Values.NumValueTraits = int(traits.size());
  BRLIB_INITIALISE(kValues, p);
  PopulationValues& v = p.Values;
  const int ets = ge_system().NumETs;
  for (int k = 1; k <= v.NumValueTraits; ++k) v.ValueTraits(k) = traits[std::size_t(k - 1)];
  for (int i = 1; i <= n; ++i)
    for (int s = 1; s <= slots; ++s) {
      // With ets = 2, individual 1 has slot 1 in type 1 and slot 2 in type 2, and the next
      // individual has the reverse. Each type therefore holds half of each slot.
      v.EnvSlotET(i, s) = 1 + (i + s) % ets;
      // Every cell gets a distinct value; for example, individual 3, column 2, slot 1 holds 321.
      // This lets a misplaced error or mean show up as a wrong number.
      for (int k = 1; k <= v.NumValueTraits; ++k) v.GValue(i, k, s) = 100.0f * i + 10.0f * k + s;
    }
  return p;
}

// Draws n deviates in one call. The tests scale them by the square root of a variance.
std::vector<float> rnnoa(int n) {
  std::vector<float> z(static_cast<std::size_t>(n));
  num::RNNOA(n, z.data());
  return z;
}

// The stream's state after seeding with `seed` and drawing `count` uniforms.
std::int32_t state_after(std::int32_t seed, long count) {
  num::RNSET(seed);
  for (long k = 0; k < count; ++k) num::rnun1();
  return num::RNGET();
}

// A seed whose first uniform deviate is exactly `u`.
std::int32_t seed_giving(float u) {
  // m is 2^31 - 1. By Fermat, 16807 raised to m - 2 is the inverse of 16807 modulo m.
  constexpr std::uint64_t m = 2147483647u;
  std::uint64_t inverse = 1, base = 16807, e = m - 2;  // 16807^(m-2) = 1/16807 mod m
  for (; e; e >>= 1, base = base * base % m)
    if (e & 1) inverse = inverse * base % m;
  // Estimate of the state whose uniform is u; the search that follows looks 200 states either side
  // for an exact match.
  const std::uint64_t centre = std::uint64_t(double(u) * double(m));
  for (std::uint64_t x = centre - 200; x <= centre + 200; ++x)
    if (num::detail::to_uniform(std::uint32_t(x)) == u) return std::int32_t(x * inverse % m);
  // Fails the test but still returns a valid seed, so the caller can go on.
  ADD_FAILURE() << "no state gives " << u;
  return 1;
}

class PhenotypeValues : public ::testing::Test {
protected:
  // Releasing the system before and after each test keeps one test's system from leaking into the
  // next.
  void SetUp() override { BRLIB_CLOSEDOWN(kReleaseSystem); }
  void TearDown() override { BRLIB_CLOSEDOWN(kReleaseSystem); }
};

// ---------------------------------------------------------------- step 2: the errors

TEST_F(PhenotypeValues, ZeroWithinErrorGivesTheGenotypicValueAndStillDrawsEveryDeviate) {
  load_system(2, 2);
  // These variances must not reach the values: kind 3 is never read, and kind 2 is read only when
  // there are plots.
  set_error(1, 1, kMixture, 50.0f);  // kind 3 never enters
  set_error(2, 2, kAmong, 50.0f);    // nor kind 2 without plots
  Population p = make_population(7, 3, {1, 2});
  num::RNSET(1999);
  // Runs step 2 alone on the genotypic values set by make_population.
  BRLIB_PHENOTYPEVALUES2(p);
  for (int i = 1; i <= 7; ++i)
    for (int k = 1; k <= 2; ++k)
      for (int s = 1; s <= 3; ++s) EXPECT_EQ(p.Values.PValue(i, k, s), p.Values.GValue(i, k, s));
  // Deviates are drawn even where the variance is 0: 2 columns × 3 slots × 7 individuals = 42
  // uniforms.
  EXPECT_EQ(num::RNGET(), state_after(1999, 2L * 3 * 7));
}

TEST_F(PhenotypeValues, WithinErrorsAreScaledDeviatesDrawnColumnByColumnThenSlotBySlot) {
  load_system(2, 2);
  set_error(1, 1, kWithin, 4.0f);
  set_error(1, 2, kWithin, 9.0f);
  set_error(2, 1, kWithin, 0.25f);
  set_error(2, 2, kWithin, 2.0f);
  Population p = make_population(5, 2, {2, 1});  // column 1 is trait 2
  num::RNSET(60606);
  BRLIB_PHENOTYPEVALUES2(p);

  // Replays the stream in the order asserted: one call of 5 deviates per column and slot, with
  // columns outer and slots inner.
  num::RNSET(60606);
  const PopulationValues& v = p.Values;
  for (int k = 1; k <= 2; ++k)
    for (int s = 1; s <= 2; ++s) {
      const std::vector<float> z = rnnoa(5);
      for (int i = 1; i <= 5; ++i) {
        // The variance is looked up by the column's trait, not by the column number, and by the
        // environment type of that individual's slot.
        const float variance = ge_system().Traits(v.ValueTraits(k)).ErrorTable(v.EnvSlotET(i, s), kWithin);
        const float w = std::sqrt(variance) * z[std::size_t(i - 1)];
        // The error is added to the genotypic value in double and rounded once to float.
        EXPECT_EQ(v.PValue(i, k, s), float(double(w) + double(v.GValue(i, k, s))))
            << "individual " << i << " column " << k << " slot " << s;
      }
    }
}

TEST_F(PhenotypeValues, PlotsOfConsecutiveIndividualsShareOneDeviatePerColumn) {
  load_system(2, 2);
  set_error(1, 1, kAmong, 1.0f);
  set_error(1, 2, kAmong, 16.0f);
  set_error(2, 1, kAmong, 0.5f);
  set_error(2, 2, kAmong, 3.0f);
  set_error(1, 1, kWithin, 0.5f);
  set_error(2, 2, kWithin, 2.0f);
  // 12 individuals in 4 plots with one slot, so individuals 1-3 form plot 1, 4-6 plot 2, and so
  // on.
  Population p = make_population(12, 1, {1, 2}, 4);
  num::RNSET(424242);
  BRLIB_PHENOTYPEVALUES2(p);

  // All plot deviates come first, one call per column; then the within deviates.
  num::RNSET(424242);
  const std::vector<float> d1 = rnnoa(4);
  const std::vector<float> d2 = rnnoa(4);
  const std::vector<float> z1 = rnnoa(12);
  const std::vector<float> z2 = rnnoa(12);
  // 2 × 4 plot deviates plus 2 × 12 within deviates make 32 uniforms.
  EXPECT_EQ(num::RNGET(), state_after(424242, 2L * 4 + 2L * 12));
  const PopulationValues& v = p.Values;
  for (int i = 1; i <= 12; ++i) {
    const int plot = (i - 1) / 3 + 1;  // 1-3 plot 1, 4-6 plot 2, ...
    const int e = v.EnvSlotET(i, 1);
    for (int k = 1; k <= 2; ++k) {
      const Array2<float>& table = ge_system().Traits(k).ErrorTable;
      const float d = (k == 1 ? d1 : d2)[std::size_t(plot - 1)];
      const float z = (k == 1 ? z1 : z2)[std::size_t(i - 1)];
      const float a = std::sqrt(table(e, kAmong)) * d;
      const float w = std::sqrt(table(e, kWithin)) * z;
      // The order within, then among, then genotypic value, all summed in double, must match step
      // 2 bit for bit.
      EXPECT_EQ(v.PValue(i, k, 1), float(double(w) + double(a) + double(v.GValue(i, k, 1))))
          << "individual " << i << " column " << k;
    }
  }
}

TEST_F(PhenotypeValues, AmongPlotErrorHasNoEffectWithoutPlots) {
  load_system(2, 1);
  set_error(1, 1, kWithin, 1.5f);
  set_error(1, 2, kWithin, 0.5f);
  Population a = make_population(9, 2, {1});
  num::RNSET(31);
  BRLIB_PHENOTYPEVALUES2(a);
  // Large among-plot variances are set, but make_population is called without plots. b must equal
  // a bit for bit, drawn from the same seed.
  set_error(1, 1, kAmong, 100.0f);
  set_error(1, 2, kAmong, 7.0f);
  Population b = make_population(9, 2, {1});
  num::RNSET(31);
  BRLIB_PHENOTYPEVALUES2(b);
  for (int i = 1; i <= 9; ++i)
    for (int s = 1; s <= 2; ++s) EXPECT_EQ(a.Values.PValue(i, 1, s), b.Values.PValue(i, 1, s));
}

// Genotypic values of 1 everywhere: large ones would hide small errors in the rounding to float.
void small_genotypic_values(Population& p) { p.Values.GValue.fill(1.0f); }

// Mean and variance of PValue - GValue over the individuals of column k, slot s, whose slot is
// in environment type e.
struct Moments {
  // Sample mean and unbiased variance; n must be at least 2.
  double mean = 0, variance = 0;
};
Moments error_moments(const Population& p, int k, int s, int e) {
  double sum = 0, sum2 = 0;
  long n = 0;
  for (int i = 1; i <= p.PopSize; ++i) {
    // Only individuals whose slot s lies in environment type e count.
    if (p.Values.EnvSlotET(i, s) != e) continue;
    const double x = double(p.Values.PValue(i, k, s)) - p.Values.GValue(i, k, s);
    sum += x;
    sum2 += x * x;
    ++n;
  }
  return {sum / n, (sum2 - sum * sum / n) / (n - 1)};
}

TEST_F(PhenotypeValues, WithinErrorsHaveTheVariancesOfTheErrorTable) {
  load_system(2, 2);
  set_error(1, 1, kWithin, 4.0f);
  set_error(1, 2, kWithin, 9.0f);
  set_error(2, 1, kWithin, 0.01f);
  set_error(2, 2, kWithin, 1.0f);
  // 40000 individuals with ets = 2 put 20000 in each slot and type cell.
  Population p = make_population(40000, 2, {1, 2});
  small_genotypic_values(p);
  num::RNSET(112358);
  BRLIB_PHENOTYPEVALUES2(p);
  for (int k = 1; k <= 2; ++k)
    for (int s = 1; s <= 2; ++s)
      for (int e = 1; e <= 2; ++e) {
        const double expected = ge_system().Traits(k).ErrorTable(e, kWithin);
        const Moments m = error_moments(p, k, s, e);
        // 20000 errors per cell: relative standard error of a variance 1%, of a mean 0.7% of sd.
        EXPECT_NEAR(m.variance / expected, 1.0, 0.05) << k << " " << s << " " << e;
        EXPECT_NEAR(m.mean / std::sqrt(expected), 0.0, 0.03) << k << " " << s << " " << e;
      }
}

TEST_F(PhenotypeValues, PlotErrorsHaveTheAmongVarianceAndWithinTheWithinVariance) {
  load_system(1, 1);
  set_error(1, 1, kWithin, 1.0f);
  set_error(1, 1, kAmong, 2.25f);
  // 4000 plots of 10 consecutive individuals in one environment type.
  const int plots = 4000, per_plot = 10;
  Population p = make_population(plots * per_plot, 1, {1}, plots);
  small_genotypic_values(p);
  num::RNSET(271828);
  BRLIB_PHENOTYPEVALUES2(p);
  double within = 0, sum_means = 0, sum_means2 = 0;
  for (int q = 0; q < plots; ++q) {
    double sum = 0, sum2 = 0;
    for (int j = 1; j <= per_plot; ++j) {
      const int i = q * per_plot + j;
      const double x = double(p.Values.PValue(i, 1, 1)) - p.Values.GValue(i, 1, 1);
      sum += x;
      sum2 += x * x;
    }
    // Within-plot sum of squares about the plot mean, pooled over all plots.
    within += sum2 - sum * sum / per_plot;
    sum_means += sum / per_plot;
    sum_means2 += (sum / per_plot) * (sum / per_plot);
  }
  // Pooled over 4000 × 9 = 36000 degrees of freedom.
  within /= double(plots) * (per_plot - 1);
  // The variance of plot means is the among variance plus within / per_plot, here 2.25 + 0.1.
  const double among = (sum_means2 - sum_means * sum_means / plots) / (plots - 1);
  EXPECT_NEAR(within, 1.0, 0.03);            // 36000 degrees of freedom
  EXPECT_NEAR(among, 2.25 + 1.0 / per_plot, 0.2);  // 4000 plots: standard error 0.05
}

// ---------------------------------------------------------------- broken duties end the program

TEST_F(PhenotypeValues, PlotStructuresThatDoNotFitEndTheProgramWithAMessage) {
  load_system(2, 1);
  struct Case {
    int n, slots, plots;
    bool fits;
  };
  const Case cases[] = {
      {12, 2, 6, false},  // plots need one slot
      {10, 1, 3, false},  // plots of 3: individual 10 would be in plot 4
      {2, 1, 5, false},   // plot size rounds to 0
      {12, 1, -4, false},
      {10, 1, 4, true},   // plots of 3, 3, 3 and 1
      {12, 1, 4, true},
      {12, 1, 12, true},
  };
  // Each case gets its own population. The end of the program shows up here as a thrown rt::Fatal.
  for (const Case& c : cases) {
    Population p = make_population(c.n, c.slots, {1}, c.plots);
    if (c.fits)
      EXPECT_NO_THROW(BRLIB_PHENOTYPEVALUES2(p)) << c.n << " in " << c.plots;
    else
      EXPECT_THROW(BRLIB_PHENOTYPEVALUES2(p), rt::Fatal) << c.n << " in " << c.plots;
  }
}

TEST_F(PhenotypeValues, TraitsAndEnvironmentTypesOutsideTheSystemEndTheProgram) {
  load_system(2, 2);
  // Trait 0 and trait 3 lie outside 1..2 of this system.
  for (int trait : {0, 3}) {
    Population p = make_population(4, 1, {1, trait});
    EXPECT_THROW(BRLIB_PHENOTYPEVALUES2(p), rt::Fatal) << trait;
  }
  for (int et : {0, 3}) {
    Population p = make_population(4, 2, {1});
    // One bad slot among otherwise valid ones is enough.
    p.Values.EnvSlotET(3, 2) = et;
    EXPECT_THROW(BRLIB_PHENOTYPEVALUES2(p), rt::Fatal) << et;
  }
  // Only the genotype part is made, so the whole operation meets value tables that were never
  // made.
  Population unmade;
  unmade.PopSize = 3;
  BRLIB_INITIALISE(kGenotypes, unmade);
  EXPECT_THROW(BRLIB_PHENOTYPEVALUES(unmade, 2), rt::Fatal);
}

// ---------------------------------------------------------------- step 3: the means

TEST_F(PhenotypeValues, MeansAreSummedInDoubleAndRoundedOnce) {
  load_system(1, 1);
  Population p = make_population(4, 2, {1});
  PopulationValues& v = p.Values;
  const float g[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  const float big[4] = {16777216.0f, 1.0f, 1.0f, 1.0f};  // a float sum would lose the ones
  for (int i = 1; i <= 4; ++i) {
    v.GValue(i, 1, 1) = g[i - 1];
    v.PValue(i, 1, 1) = big[i - 1];
    v.GValue(i, 1, 2) = -g[i - 1];
    v.PValue(i, 1, 2) = 0.1f * g[i - 1];
  }
  BRLIB_PHENOTYPEVALUES3(p);
  EXPECT_EQ(v.MeanG(1, 1), 2.5f);
  // The double sum 16777219 divided by 4 is 4194304.75, rounded to float once as the literal is. A
  // running float sum would stay at 16777216 and give 4194304.
  EXPECT_EQ(v.MeanP(1, 1), 4194304.75f);
  EXPECT_EQ(v.MeanG(1, 2), -2.5f);
  // The expected value is built with the same double sums and the single rounding.
  EXPECT_EQ(v.MeanP(1, 2), float((double(0.1f) + double(0.2f) + double(0.3f) + double(0.4f)) / 4));

  // A single individual's mean is its own value.
  Population one = make_population(1, 1, {1});
  one.Values.PValue(1, 1, 1) = 3.75f;
  BRLIB_PHENOTYPEVALUES3(one);
  EXPECT_EQ(one.Values.MeanP(1, 1), 3.75f);
}

// ---------------------------------------------------------------- step 1: the environment draw

TEST_F(PhenotypeValues, OneDrawPlacesTheWholePopulationInOneEnvironmentType) {
  load_system(3, 2);
  // The cumulative boundaries are 0.2 and 0.5; type 3, the last, needs no boundary.
  ge_system().ETs(1).ETFreq = 0.2f;
  ge_system().ETs(2).ETFreq = 0.3f;
  ge_system().ETs(3).ETFreq = 0.5f;
  struct Case {
    float u;
    int et;
  };
  // A boundary equal to u counts as passed.
  for (const Case& c : {Case{0.1f, 1}, Case{0.2f, 2}, Case{0.5f, 3}, Case{0.3f, 2}, Case{0.9f, 3}}) {
    Population p = make_population(5, 3, {2, 2});
    const std::int32_t seed = seed_giving(c.u);
    num::RNSET(seed);
    BRLIB_PHENOTYPEVALUES1(p);
    // The draw uses exactly one uniform, whatever the population size.
    EXPECT_EQ(num::RNGET(), state_after(seed, 1));
    for (int i = 1; i <= 5; ++i)
      for (int s = 1; s <= 3; ++s) EXPECT_EQ(p.Values.EnvSlotET(i, s), c.et) << "u = " << c.u;
    // Both columns started as trait 2; the draw sets them to trait 1.
    EXPECT_EQ(p.Values.ValueTraits(1), 1);
    EXPECT_EQ(p.Values.ValueTraits(2), 1);
  }
}

TEST_F(PhenotypeValues, WithOneEnvironmentTypeEverySlotGetsIt) {
  load_system(1, 1);
  ge_system().ETs(1).ETFreq = 0.25f;  // the last type has no boundary
  Population p = make_population(3, 2, {1});
  // A stale value outside the system must be overwritten too.
  p.Values.EnvSlotET(2, 2) = 7;
  // A uniform of 0.99 lies far past the single frequency of 0.25, yet still gives type 1.
  num::RNSET(seed_giving(0.99f));
  BRLIB_PHENOTYPEVALUES1(p);
  for (int i = 1; i <= 3; ++i)
    for (int s = 1; s <= 2; ++s) EXPECT_EQ(p.Values.EnvSlotET(i, s), 1);
}

// ---------------------------------------------------------------- the whole operation

TEST_F(PhenotypeValues, WholeOperationGivesGenotypicValuesErrorsAndMeans) {
  load_system(2, 1);
  set_error(1, 1, kWithin, 1.0f);
  // Environment type 2 has no error, so its phenotypic values equal the genotypic ones. Type 1,
  // with variance 1, differs from them.
  set_error(1, 2, kWithin, 0.0f);
  Population p = make_population(6, 2, {1});
  num::RNSET(8642);
  // Mode 2 keeps the environments set by make_population and runs the genotypic values, the errors
  // and the means.
  BRLIB_PHENOTYPEVALUES(p, 2);
  const PopulationValues& v = p.Values;
  for (int i = 1; i <= 6; ++i)
    for (int s = 1; s <= 2; ++s) {
      const int e = v.EnvSlotET(i, s);
      // Alleles (1,1) give class 1, a mixed pair gives class 2, and (2,2) gives class 3.
      const int cls = p.Genotype(i, 1, 1) + p.Genotype(i, 1, 2) - 1;
      EXPECT_EQ(v.GValue(i, 1, s), 10.0f * e + cls);
      if (e == 2) EXPECT_EQ(v.PValue(i, 1, s), v.GValue(i, 1, s));
      else EXPECT_NE(v.PValue(i, 1, s), v.GValue(i, 1, s));
    }
  for (int s = 1; s <= 2; ++s) {
    double g = 0, ph = 0;
    for (int i = 1; i <= 6; ++i) {
      g += v.GValue(i, 1, s);
      ph += v.PValue(i, 1, s);
    }
    EXPECT_EQ(v.MeanG(1, s), float(g / 6));
    EXPECT_EQ(v.MeanP(1, s), float(ph / 6));
  }
  // 6 individuals × 2 slots × 1 column = 12 deviates and no environment draw.
  EXPECT_EQ(num::RNGET(), state_after(8642, 12));
}

TEST_F(PhenotypeValues, EveryModeButOneKeepsTheEnvironmentsAndModeOneDrawsFirst) {
  load_system(2, 2);
  set_error(1, 1, kWithin, 2.0f);
  set_error(1, 2, kWithin, 3.0f);
  Population reference = make_population(5, 2, {1, 1});
  num::RNSET(97531);
  BRLIB_PHENOTYPEVALUES(reference, 2);
  // Each of these modes must give values identical to mode 2 from the same seed.
  for (int mode : {0, 3, -1}) {
    Population p = make_population(5, 2, {1, 1});
    num::RNSET(97531);
    BRLIB_PHENOTYPEVALUES(p, mode);
    for (int i = 1; i <= 5; ++i)
      for (int k = 1; k <= 2; ++k)
        for (int s = 1; s <= 2; ++s)
          EXPECT_EQ(p.Values.PValue(i, k, s), reference.Values.PValue(i, k, s)) << "mode " << mode;
  }

  // Mode 1: one uniform, then exactly mode 2 on the drawn environment type and trait 1.
  ge_system().ETs(1).ETFreq = 0.5f;
  // Boundary 0.5: u below it gives type 1, and u of 0.5 or above gives type 2.
  ge_system().ETs(2).ETFreq = 0.5f;
  // The value columns start as {2, 1} to show that mode 1 sets both to trait 1, as kept has.
  Population drawn = make_population(5, 2, {2, 1});
  num::RNSET(97531);
  BRLIB_PHENOTYPEVALUES(drawn, 1);
  num::RNSET(97531);
  // Replays the one uniform mode 1 draws first, so kept can be set to the type that draw picks.
  const float u = num::rnun1();
  Population kept = make_population(5, 2, {1, 1});
  for (int i = 1; i <= 5; ++i)
    for (int s = 1; s <= 2; ++s) kept.Values.EnvSlotET(i, s) = u >= 0.5f ? 2 : 1;
  // Starts from the stream state left after that uniform, as mode 1 continues from it.
  BRLIB_PHENOTYPEVALUES(kept, 2);
  for (int i = 1; i <= 5; ++i)
    for (int k = 1; k <= 2; ++k)
      for (int s = 1; s <= 2; ++s) {
        EXPECT_EQ(drawn.Values.EnvSlotET(i, s), kept.Values.EnvSlotET(i, s));
        EXPECT_EQ(drawn.Values.PValue(i, k, s), kept.Values.PValue(i, k, s));
      }
}

}  // namespace
}  // namespace brlib
