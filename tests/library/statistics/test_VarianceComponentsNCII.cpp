// North Carolina design II variance components: environment replicates and their copies, the
// analysis layout, the component and summary formulas, the draws, the cases without an answer,
// and the estimates against the additive and dominance variances of theory.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_VarianceComponentsNCII.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace brlib {
namespace {

constexpr int kGenotypes = 1;

// The tests' own stream for building populations, independent of the library's.
class Lcg {
public:
  explicit Lcg(std::uint64_t seed) : s_(seed) {}
  double uniform() {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(s_ >> 11) * 0x1.0p-53;
  }

private:
  std::uint64_t s_;
};

// Genotypic value of a two-allele gene: +a for (1,1), d for (1,2), -a for (2,2).
struct GeneEffect {
  float a = 1.0f;
  float d = 0.0f;
};

// One trait, unlinked two-allele genes additive for it in every environment type, environment
// type e scaling the gene values by scale[e - 1]; zero error tables unless `error` is given.
void load_system(const std::vector<float>& et_freq, const std::vector<GeneEffect>& genes,
                 const std::vector<float>& scale = {}, float error = 0.0f) {
  BRLIB_CLOSEDOWN(9);
  GESystem& ge = ge_system();
  const int ets = int(et_freq.size());
  const int g_count = int(genes.size());
  ge.AlleleModel = 0;
  ge.NumETs = ets;
  ge.NumTraits = 1;
  ge.NumGenes = g_count;
  ge.ETs.make(1, ets);
  for (int e = 1; e <= ets; ++e) ge.ETs(e).ETFreq = et_freq[std::size_t(e - 1)];
  ge.Genes.make(1, g_count);
  for (int g = 1; g <= g_count; ++g) {
    Gene& gene = ge.Genes(g);
    gene.RecombFreq = 0.5f;
    gene.GeneTraits.make(1, 1, 1);
    gene.GenoValue.make(1, 1, 1, ets, 1, 3);
    const GeneEffect& x = genes[std::size_t(g - 1)];
    for (int e = 1; e <= ets; ++e) {
      const float s = scale.empty() ? 1.0f : scale[std::size_t(e - 1)];
      gene.GenoValue(1, e, 1) = s * x.a;
      gene.GenoValue(1, e, 2) = s * x.d;
      gene.GenoValue(1, e, 3) = -s * x.a;
    }
  }
  ge.Traits.make(0, 1);
  Trait& t = ge.Traits(1);
  t.NumTraitGenes = t.NumAdditiveGenes = g_count;
  t.TraitGenes.make(1, g_count);
  t.GeneTraitSlot.make(1, g_count, 1);
  t.AdditiveGenes.make(1, g_count);
  for (int g = 1; g <= g_count; ++g) t.TraitGenes(g) = t.AdditiveGenes(g) = g;
  t.TraitNetworks.make(1, 0);
  t.TraitPlugins.make(1, 0);
  t.ErrorTable.make(1, ets, 1, 3, error);
}

// A population of `size` individuals whose alleles are 1 with probability freq[g - 1],
// independently on every homologue (Hardy-Weinberg and linkage equilibrium in expectation).
Population draw_population(int size, const std::vector<double>& freq, std::uint64_t seed) {
  Lcg rng(seed);
  Population p;
  p.PopSize = size;
  BRLIB_INITIALISE(kGenotypes, p);
  for (int i = 1; i <= size; ++i)
    for (int h = 1; h <= 2; ++h)
      for (int g = 1; g <= int(freq.size()); ++g)
        p.Genotype(i, g, h) = std::int8_t(rng.uniform() < freq[std::size_t(g - 1)] ? 1 : 2);
  return p;
}

// Frequency of allele 1 at gene g among the population's homologues.
double allele_one_frequency(const Population& p, int g) {
  int count = 0;
  for (int i = 1; i <= p.PopSize; ++i)
    for (int h = 1; h <= 2; ++h) count += p.Genotype(i, g, h) == 1;
  return double(count) / (2.0 * p.PopSize);
}

std::vector<float> as_vector(const NCIIVector& v) { return {v(1), v(2), v(3), v(4)}; }

TEST(VarianceComponentsNCII, EnvironmentReplicatesAndCopiesFollowTheFrequencies) {
  struct Case {
    std::vector<float> freq;
    int reps;
    std::vector<int> copies;
  };
  const std::vector<Case> cases = {
      {{1.0f}, 2, {2}},
      {{0.7f}, 2, {2}},  // one type is analysed with two identical replicates whatever its frequency
      {{0.5f, 0.5f}, 10, {5, 5}},
      {{0.3f, 0.7f}, 10, {3, 7}},
      {{0.25f, 0.75f}, 100, {25, 75}},
      {{0.333f, 0.333f, 0.334f}, 100, {33, 33, 34}},
      {{0.1f, 0.2f, 0.3f, 0.4f}, 10, {1, 2, 3, 4}},
      {{0.2f, 0.2f, 0.25f, 0.35f}, 100, {20, 20, 25, 35}},
  };
  for (const Case& c : cases) {
    load_system(c.freq, {GeneEffect{}});
    Population parents, progeny;
    std::int32_t reps = -7;
    BRLIB_VARIANCECOMPONENTSNCII0(parents, progeny, 3, 1, reps);
    EXPECT_EQ(reps, c.reps) << c.freq.size() << " types, first " << c.freq[0];
    const Array1<std::int32_t> copies = ncii_env_copies(reps);
    ASSERT_TRUE(copies.made());
    EXPECT_EQ(std::vector<int>(copies.begin(), copies.end()), c.copies) << c.freq[0];

    // The work populations: 2n parents, n x n crosses with one column and a slot per type.
    EXPECT_EQ(parents.PopSize, 6);
    EXPECT_TRUE(parents.Genotype.made() && parents.Parents.made());
    EXPECT_EQ(progeny.PopSize, 9);
    EXPECT_EQ(progeny.Values.NumEnvSlots, int(c.freq.size()));
    EXPECT_EQ(progeny.Values.ValueTraits(1), 1);
    for (int k = 1; k <= 9; ++k)
      for (int e = 1; e <= int(c.freq.size()); ++e) EXPECT_EQ(progeny.Values.EnvSlotET(k, e), e);
    BRLIB_VARIANCECOMPONENTSNCII5(parents, progeny);
    EXPECT_FALSE(parents.Genotype.made() || progeny.Genotype.made() || progeny.Values.GValue.made());
  }
}

TEST(VarianceComponentsNCII, CopiesThatOverfillTheReplicatesGiveNoCounts) {
  load_system({0.6f, 0.6f, -0.2f}, {GeneEffect{}});  // 6 + 6 copies before the last of 10
  EXPECT_FALSE(ncii_env_copies(10).made());
  load_system({-0.1f, 1.1f}, {GeneEffect{}});
  EXPECT_FALSE(ncii_env_copies(10).made());
}

// The analysis of step 2 against the sums of squares of the balanced three-factor layout,
// computed here from the table of observations y(i, j, r) built by the copy rule.
TEST(VarianceComponentsNCII, AnalysisMatchesTheThreeFactorLayout) {
  struct Case {
    std::vector<float> freq;
    int n;
  };
  for (const Case& c : std::vector<Case>{{{1.0f}, 4}, {{0.5f, 0.5f}, 3}, {{0.25f, 0.75f}, 3}, {{0.2f, 0.3f, 0.5f}, 5}}) {
    load_system(c.freq, {GeneEffect{}});
    const int n = c.n;
    const int ets = int(c.freq.size());
    Population parents, progeny;
    std::int32_t reps = 0;
    BRLIB_VARIANCECOMPONENTSNCII0(parents, progeny, n, 1, reps);
    // Values that tell the male from the female and the types apart, with interactions.
    Lcg rng(17 + std::uint64_t(n));
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        for (int e = 1; e <= ets; ++e)
          progeny.Values.GValue((i - 1) * n + j, 1, e) =
              float(3.0 * i - 1.0 * j * j + 2.0 * e * i + rng.uniform());

    NCIIEffectsTable effects;
    BRLIB_VARIANCECOMPONENTSNCII2(progeny, n, reps, effects);

    const Array1<std::int32_t> copies = ncii_env_copies(reps);
    std::vector<int> type_of;  // environment type of each replicate
    for (int e = 1; e <= ets; ++e)
      for (int k = 0; k < copies(e); ++k) type_of.push_back(e);
    ASSERT_EQ(int(type_of.size()), reps);
    const int a = n, b = n, cc = reps;
    auto y = [&](int i, int j, int r) {
      return double(progeny.Values.GValue((i - 1) * n + j, 1, type_of[std::size_t(r - 1)]));
    };
    std::vector<double> mi(a + 1), mj(b + 1), mr(cc + 1), mij((a + 1) * (b + 1)), mir((a + 1) * (cc + 1)),
        mjr((b + 1) * (cc + 1));
    double m = 0;
    for (int i = 1; i <= a; ++i)
      for (int j = 1; j <= b; ++j)
        for (int r = 1; r <= cc; ++r) {
          const double v = y(i, j, r);
          m += v / (a * b * cc);
          mi[i] += v / (b * cc);
          mj[j] += v / (a * cc);
          mr[r] += v / (a * b);
          mij[i * (b + 1) + j] += v / cc;
          mir[i * (cc + 1) + r] += v / b;
          mjr[j * (cc + 1) + r] += v / a;
        }
    double ss[8] = {};
    for (int i = 1; i <= a; ++i) ss[1] += b * cc * std::pow(mi[i] - m, 2);
    for (int j = 1; j <= b; ++j) ss[2] += a * cc * std::pow(mj[j] - m, 2);
    for (int r = 1; r <= cc; ++r) ss[3] += a * b * std::pow(mr[r] - m, 2);
    for (int i = 1; i <= a; ++i)
      for (int j = 1; j <= b; ++j) ss[4] += cc * std::pow(mij[i * (b + 1) + j] - mi[i] - mj[j] + m, 2);
    for (int i = 1; i <= a; ++i)
      for (int r = 1; r <= cc; ++r) ss[5] += b * std::pow(mir[i * (cc + 1) + r] - mi[i] - mr[r] + m, 2);
    for (int j = 1; j <= b; ++j)
      for (int r = 1; r <= cc; ++r) ss[6] += a * std::pow(mjr[j * (cc + 1) + r] - mj[j] - mr[r] + m, 2);
    for (int i = 1; i <= a; ++i)
      for (int j = 1; j <= b; ++j)
        for (int r = 1; r <= cc; ++r)
          ss[7] += std::pow(y(i, j, r) - mij[i * (b + 1) + j] - mir[i * (cc + 1) + r] -
                                mjr[j * (cc + 1) + r] + mi[i] + mj[j] + mr[r] - m,
                            2);
    const double df[8] = {0, a - 1.0, b - 1.0, cc - 1.0, (a - 1.0) * (b - 1), (a - 1.0) * (cc - 1),
                          (b - 1.0) * (cc - 1), (a - 1.0) * (b - 1) * (cc - 1)};
    double scale = 0;
    for (int row = 1; row <= 7; ++row) scale += ss[row];
    for (int row = 1; row <= 7; ++row) {
      EXPECT_EQ(effects(row, 1), float(df[row])) << "row " << row << ", " << ets << " types";
      EXPECT_NEAR(effects(row, 2), ss[row], 1e-5 * scale) << "row " << row << ", " << ets << " types";
      EXPECT_EQ(effects(row, 3), 0.0f);
      EXPECT_EQ(effects(row, 4), 0.0f);
    }
    if (ets == 1) {  // two identical replicates: nothing varies with the replicate
      for (int row : {3, 5, 6, 7}) EXPECT_EQ(effects(row, 2), 0.0f) << "row " << row;
    }
    BRLIB_VARIANCECOMPONENTSNCII5(parents, progeny);
  }
}

// Expected mean squares solved by hand: n = 2, r = 2 and MS 21, 15, -, 9, 5, 3, 1 for rows
// 1, 2, 4, 5, 6, 7 give V_E 1, V_FE 1, V_ME 2, V_MF 4, V_F 1, V_M 2.
TEST(VarianceComponentsNCII, ComponentsSolveTheExpectedMeanSquares) {
  NCIIEffectsTable effects;
  effects.make(1, 7, 1, 4, 0.0f);
  const float df[8] = {0, 1, 1, 1, 1, 1, 1, 1};
  const float ms[8] = {0, 21, 15, 99, 9, 5, 3, 1};
  for (int row = 1; row <= 7; ++row) {
    effects(row, 1) = df[row] * 3.0f;  // the mean square is the ratio, whatever the degrees of freedom
    effects(row, 2) = ms[row] * 3.0f;
  }
  NCIIVector sums{1.0f, 1.0f, 1.0f, 1.0f};
  NCIIVector squares{0.5f, 0.5f, 0.5f, 0.5f};
  BRLIB_VARIANCECOMPONENTSNCII3(effects, sums, squares, 2, 2);
  EXPECT_EQ(as_vector(sums), (std::vector<float>{1 + 3, 1 + 4, 1 + 3, 1 + 1}));
  EXPECT_EQ(as_vector(squares), (std::vector<float>{0.5f + 9, 0.5f + 16, 0.5f + 9, 0.5f + 1}));

  // Negative estimates stay negative: MS(4) below MS(7).
  effects(4, 2) = 0.0f;
  NCIIVector s2, q2;
  BRLIB_VARIANCECOMPONENTSNCII3(effects, s2, q2, 2, 2);
  EXPECT_EQ(s2(2), -0.5f);
  EXPECT_EQ(q2(2), 0.25f);

  // Rows without degrees of freedom give mean square 0 rather than a division by zero.
  NCIIEffectsTable empty;
  empty.make(1, 7, 1, 4, 0.0f);
  NCIIVector s3, q3;
  BRLIB_VARIANCECOMPONENTSNCII3(empty, s3, q3, 2, 2);
  EXPECT_EQ(as_vector(s3), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_THROW(BRLIB_VARIANCECOMPONENTSNCII3(effects, s3, q3, 0, 2), rt::Fatal);
}

TEST(VarianceComponentsNCII, SummaryGivesMeanAndStandardDeviation) {
  struct Case {
    std::vector<float> values;  // component 1 of each replicate
    float mean, sd;
  };
  for (const Case& c : std::vector<Case>{{{5.0f}, 5.0f, 0.0f},
                                         {{1.0f, 2.0f, 3.0f}, 2.0f, 1.0f},
                                         {{2.0f, 2.0f, 2.0f, 2.0f}, 2.0f, 0.0f},
                                         {{-4.0f, 4.0f}, 0.0f, std::sqrt(32.0f)},
                                         {{0.1f, 0.1f, 0.1f}, 0.1f, -1.0f}}) {
    NCIIVector sums, squares;
    for (float v : c.values) {
      sums(1) = float(double(sums(1)) + v);
      squares(1) = float(double(squares(1)) + double(v) * v);
    }
    BRLIB_VARIANCECOMPONENTSNCII4(sums, squares, int(c.values.size()));
    EXPECT_FLOAT_EQ(sums(1), c.mean);
    if (c.sd >= 0.0f)
      EXPECT_FLOAT_EQ(squares(1), c.sd);
    else  // rounding can leave the sum of squares just below sums^2 / R: the absolute value holds
      EXPECT_LT(squares(1), 1e-3f);
    EXPECT_EQ(sums(2), 0.0f);
    EXPECT_EQ(squares(2), 0.0f);
  }
  NCIIVector sums{1, 2, 3, 4}, squares{1, 2, 3, 4};
  BRLIB_VARIANCECOMPONENTSNCII4(sums, squares, 0);
  EXPECT_EQ(as_vector(sums), std::vector<float>(4, 0.0f));
  EXPECT_EQ(as_vector(squares), std::vector<float>(4, 0.0f));
}

TEST(VarianceComponentsNCII, DesignWithoutAnAnswerGivesNoValueAndDrawsNothing) {
  load_system({0.5f, 0.5f}, {GeneEffect{1.0f, 0.5f}, GeneEffect{0.5f, 0.0f}});
  Population source = draw_population(20, {0.5, 0.3}, 1);
  Population empty;
  struct Case {
    const Population* source;
    int n, replicates;
    const char* what;
  };
  const std::vector<Case> cases = {{&source, 1, 5, "one parent"},
                                   {&source, 0, 5, "no parent"},
                                   {&source, -3, 5, "negative parents"},
                                   {&source, 4, 0, "no replicate"},
                                   {&source, 4, -1, "negative replicates"},
                                   {&empty, 4, 5, "empty source"}};
  for (const Case& c : cases) {
    num::RNSET(4711);
    NCIIVector mean{9, 9, 9, 9}, sd{9, 9, 9, 9};
    BRLIB_VARIANCECOMPONENTSNCII(*c.source, c.n, c.replicates, 1, mean, sd);
    EXPECT_EQ(as_vector(mean), std::vector<float>(4, 0.0f)) << c.what;
    EXPECT_EQ(as_vector(sd), std::vector<float>(4, 0.0f)) << c.what;
    EXPECT_EQ(num::RNGET(), 4711) << c.what;
  }

  load_system({0.6f, 0.6f, -0.2f}, {GeneEffect{}, GeneEffect{}});
  num::RNSET(4711);
  NCIIVector mean, sd;
  BRLIB_VARIANCECOMPONENTSNCII(source, 4, 5, 1, mean, sd);
  EXPECT_EQ(as_vector(mean), std::vector<float>(4, 0.0f));
  EXPECT_EQ(as_vector(sd), std::vector<float>(4, 0.0f));
  EXPECT_EQ(num::RNGET(), 4711);
}

// The draws of one call: per replicate 2n parent numbers, NumGenes uniforms per doubled haploid,
// 2 NumGenes per cross and NumETs x n x n normal deviates, one stream step each. The phenotypic
// errors take draws but never enter the estimates.
TEST(VarianceComponentsNCII, DrawsFollowTheMatingAndErrorsDoNotEnter) {
  const std::vector<GeneEffect> genes = {{1.0f, 0.5f}, {0.7f, -0.2f}, {0.4f, 0.4f}, {1.2f, 0.0f}, {0.3f, 0.9f}};
  const int g_count = int(genes.size());
  const int n = 5, replicates = 3, ets = 2;
  NCIIVector mean0, sd0;
  std::int32_t after0 = 0;
  for (float error : {0.0f, 100.0f}) {
    load_system({0.3f, 0.7f}, genes, {1.0f, 1.5f}, error);
    Population source = draw_population(40, {0.5, 0.2, 0.7, 0.4, 0.6}, 3);
    num::RNSET(2024);
    NCIIVector mean, sd;
    BRLIB_VARIANCECOMPONENTSNCII(source, n, replicates, 1, mean, sd);
    const std::int32_t after = num::RNGET();

    num::RNSET(2024);
    const long steps = long(replicates) * (2L * n + 2L * n * g_count + 2L * n * n * g_count + long(ets) * n * n);
    std::vector<float> u(static_cast<std::size_t>(steps));
    num::RNUN(int(steps), u.data());
    EXPECT_EQ(after, num::RNGET()) << "error variance " << error;

    if (error == 0.0f) {
      mean0 = mean;
      sd0 = sd;
      after0 = after;
      EXPECT_NE(mean(1), 0.0f);
      EXPECT_NE(sd(1), 0.0f);
    } else {
      EXPECT_EQ(as_vector(mean), as_vector(mean0));
      EXPECT_EQ(as_vector(sd), as_vector(sd0));
      EXPECT_EQ(after, after0);
    }
  }
}

// The driver is the steps in their order; with one environment type the components reduce to
// C2 = MS(4) / 2, C1 = (MS(1) + MS(2) - 4 C2) / (2n), C3 = C4 = 0; one replicate has sd 0.
TEST(VarianceComponentsNCII, OneReplicateIsTheStepsInOrder) {
  load_system({1.0f}, {{1.0f, 0.5f}, {0.7f, -0.2f}, {0.4f, 0.4f}, {1.2f, 0.0f}});
  const Population source = draw_population(30, {0.5, 0.2, 0.7, 0.4}, 5);
  const int n = 6;

  num::RNSET(99);
  NCIIVector mean, sd;
  BRLIB_VARIANCECOMPONENTSNCII(source, n, 1, 1, mean, sd);
  EXPECT_EQ(as_vector(sd), std::vector<float>(4, 0.0f));

  // The parents are the first 2n draws of the replicate, in one call.
  num::RNSET(99);
  std::vector<int> drawn(std::size_t(2 * n));
  num::RNUND(2 * n, source.PopSize, drawn.data());

  num::RNSET(99);
  Population parents, progeny;
  std::int32_t reps = 0;
  BRLIB_VARIANCECOMPONENTSNCII0(parents, progeny, n, 1, reps);
  ASSERT_EQ(reps, 2);
  BRLIB_VARIANCECOMPONENTSNCII1(source, parents, progeny, n);
  // Every parent is a doubled haploid of its drawn individual, every cross has male i and
  // female n + j.
  for (int p = 1; p <= 2 * n; ++p) {
    const int s = parents.Parents(p, 1);
    EXPECT_EQ(s, drawn[std::size_t(p - 1)]) << "parent " << p;
    for (int g = 1; g <= 4; ++g) {
      EXPECT_EQ(parents.Genotype(p, g, 1), parents.Genotype(p, g, 2));
      EXPECT_TRUE(parents.Genotype(p, g, 1) == source.Genotype(s, g, 1) ||
                  parents.Genotype(p, g, 1) == source.Genotype(s, g, 2));
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const int k = (i - 1) * n + j;
      EXPECT_EQ(progeny.Parents(k, 1), i);
      EXPECT_EQ(progeny.Parents(k, 2), n + j);
      for (int g = 1; g <= 4; ++g) {
        EXPECT_EQ(progeny.Genotype(k, g, 1), parents.Genotype(i, g, 1));
        EXPECT_EQ(progeny.Genotype(k, g, 2), parents.Genotype(n + j, g, 1));
      }
    }
  NCIIEffectsTable effects;
  BRLIB_VARIANCECOMPONENTSNCII2(progeny, n, reps, effects);
  NCIIVector sums, squares;
  BRLIB_VARIANCECOMPONENTSNCII3(effects, sums, squares, n, reps);
  BRLIB_VARIANCECOMPONENTSNCII4(sums, squares, 1);
  EXPECT_EQ(as_vector(sums), as_vector(mean));
  BRLIB_VARIANCECOMPONENTSNCII5(parents, progeny);

  const double ms1 = effects(1, 2) / effects(1, 1), ms2 = effects(2, 2) / effects(2, 1);
  const double ms4 = effects(4, 2) / effects(4, 1);
  EXPECT_FLOAT_EQ(mean(2), float(ms4 / 2));
  EXPECT_NEAR(mean(1), (ms1 + ms2 - 4 * (ms4 / 2)) / (2.0 * n), 1e-5 * (ms1 + ms2));
  EXPECT_EQ(mean(3), 0.0f);
  EXPECT_EQ(mean(4), 0.0f);
}

TEST(VarianceComponentsNCII, FixedPopulationHasNoVariance) {
  load_system({0.5f, 0.5f}, {{1.0f, 0.5f}, {0.7f, -0.2f}, {0.4f, 0.4f}}, {1.0f, 3.0f});
  const Population source = draw_population(10, {1.0, 0.0, 1.0}, 8);
  num::RNSET(31);
  NCIIVector mean{7, 7, 7, 7}, sd{7, 7, 7, 7};
  BRLIB_VARIANCECOMPONENTSNCII(source, 4, 3, 1, mean, sd);
  EXPECT_EQ(as_vector(mean), std::vector<float>(4, 0.0f));
  EXPECT_EQ(as_vector(sd), std::vector<float>(4, 0.0f));
}

// Doubled-haploid parents from a population in equilibrium with allele frequency p: the male and
// female components together estimate VA = sum 2pq (a + d (q - p))^2 and the male x female
// component VD = sum (2pqd)^2 of the random-mating population at those frequencies; one
// environment type leaves nothing for the environment components. A finite source carries some
// chance linkage disequilibrium, which shifts the male and female components by
// 2 sum_{g != h} alpha_g alpha_h cov(z_g, z_h) over the doubled haploids' alleles z; the target
// includes it (unlinked genes: cov = mean over individuals of d_g d_h - p_g p_h, d the allele-1
// dosage / 2). Tolerance: 4 standard errors of the mean over the replicates (sd / sqrt(R)).
TEST(VarianceComponentsNCII, DoubledHaploidParentsEstimateAdditiveAndDominanceVariance) {
  std::vector<GeneEffect> genes;
  std::vector<double> freq;
  for (int g = 0; g < 24; ++g) {
    genes.push_back({0.5f + 0.1f * float(g % 7), (g % 3 == 0) ? 1.2f : (g % 3 == 1 ? -0.4f : 0.8f)});
    freq.push_back(0.2 + 0.6 * double(g % 5) / 4.0);
  }
  load_system({1.0f}, genes);
  const Population source = draw_population(2000, freq, 12345);

  const int g_count = int(genes.size());
  std::vector<double> p(std::size_t(g_count) + 1), alpha(std::size_t(g_count) + 1);
  double va = 0, vd = 0;
  for (int g = 1; g <= g_count; ++g) {
    p[std::size_t(g)] = allele_one_frequency(source, g);
    const double pg = p[std::size_t(g)], q = 1 - pg;
    const double a = genes[std::size_t(g - 1)].a, d = genes[std::size_t(g - 1)].d;
    alpha[std::size_t(g)] = a + d * (q - pg);
    va += 2 * pg * q * std::pow(alpha[std::size_t(g)], 2);
    vd += std::pow(2 * pg * q * d, 2);
  }
  double disequilibrium = 0;
  for (int g = 1; g <= g_count; ++g)
    for (int h = 1; h <= g_count; ++h) {
      if (g == h) continue;
      double dd = 0;
      for (int i = 1; i <= source.PopSize; ++i)
        dd += ((source.Genotype(i, g, 1) == 1) + (source.Genotype(i, g, 2) == 1)) *
              ((source.Genotype(i, h, 1) == 1) + (source.Genotype(i, h, 2) == 1)) / 4.0;
      const double cov = dd / source.PopSize - p[std::size_t(g)] * p[std::size_t(h)];
      disequilibrium += 2 * alpha[std::size_t(g)] * alpha[std::size_t(h)] * cov;
    }
  // The chance disequilibrium is a small correction, not the bulk of the target.
  EXPECT_LT(std::fabs(disequilibrium), 0.1 * va);
  va += disequilibrium;

  const int replicates = 60;
  num::RNSET(777);
  NCIIVector mean, sd;
  BRLIB_VARIANCECOMPONENTSNCII(source, 25, replicates, 1, mean, sd);
  const double se1 = sd(1) / std::sqrt(double(replicates));
  const double se2 = sd(2) / std::sqrt(double(replicates));
  EXPECT_NEAR(mean(1), va, 4 * se1) << "VA " << va << " se " << se1;
  EXPECT_NEAR(mean(2), vd, 4 * se2) << "VD " << vd << " se " << se2;
  // The test has power: each standard error is well below the value it checks.
  EXPECT_LT(se1, 0.1 * va);
  EXPECT_LT(se2, 0.25 * vd);
  EXPECT_EQ(mean(3), 0.0f);
  EXPECT_EQ(mean(4), 0.0f);
  EXPECT_EQ(sd(3), 0.0f);
  EXPECT_EQ(sd(4), 0.0f);
}

// With two environment types whose gene values agree, the environment replicates repeat each
// cross exactly: the environment components are 0 and the genetic ones match one type's.
TEST(VarianceComponentsNCII, EqualEnvironmentTypesAddNoEnvironmentComponent) {
  const std::vector<GeneEffect> genes = {{1.0f, 0.5f}, {0.7f, -0.2f}, {0.4f, 0.4f}, {1.2f, 0.0f}};
  load_system({0.5f, 0.5f}, genes);
  const Population source = draw_population(50, {0.5, 0.3, 0.6, 0.4}, 21);
  num::RNSET(5);
  NCIIVector mean, sd;
  BRLIB_VARIANCECOMPONENTSNCII(source, 8, 4, 1, mean, sd);
  EXPECT_EQ(mean(3), 0.0f);
  EXPECT_EQ(mean(4), 0.0f);
  EXPECT_GT(mean(1), 0.0f);

  // One environment type, the same draws (two environment types take 2 n^2 normal deviates per
  // replicate instead of n^2, so the stream differs after the first replicate: one replicate).
  num::RNSET(5);
  NCIIVector m2, s2;
  BRLIB_VARIANCECOMPONENTSNCII(source, 8, 1, 1, m2, s2);
  load_system({1.0f}, genes);
  num::RNSET(5);
  NCIIVector m1, s1;
  BRLIB_VARIANCECOMPONENTSNCII(source, 8, 1, 1, m1, s1);
  EXPECT_NEAR(m2(1), m1(1), 1e-5 * std::fabs(m1(1)));
  EXPECT_NEAR(m2(2), m1(2), 1e-5 * (std::fabs(m1(1)) + std::fabs(m1(2))));
}

}  // namespace
}  // namespace brlib
