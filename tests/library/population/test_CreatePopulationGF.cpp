// Populations drawn or counted from gene frequencies: exact counts, the shuffle and homologue
// draws, sampled classes, allele order, copied genes, linkage phase, and Hardy-Weinberg
// proportions against theory.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_CreatePopulationGF.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "ModelTestSystem.h"
#include "Population.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace brlib {
namespace {

using modeltest::genes_only_system;

struct GeneSetting {
  std::vector<float> freq;
  int sampling = 2;
  int zygosity = 1;
  int order = 1;
  int ld = 0;
  int copy = 0;
};

// A population of `size` individuals with GeneFreq made and filled from the settings.
Population make_population(int size, const std::vector<GeneSetting>& genes) {
  // PopSize is set before BRLIB_INITIALISE, and only the GeneFrequencies record part is
  // initialised, so each test fills in the genotypes it needs from the settings below.
  Population pop;
  pop.PopSize = size;
  BRLIB_INITIALISE(int(RecordPart::GeneFrequencies), pop);
  // Genes and alleles are numbered from 1, so gene g reads genes[g - 1] and allele a reads freq[a
  // - 1]; alleles past the end of freq keep whatever BRLIB_INITIALISE gave them.
  for (int g = 1; g <= int(genes.size()); ++g) {
    GeneFrequencyRecord& r = pop.GeneFreq(g);
    const GeneSetting& s = genes[g - 1];
    r.AlleleOrderType = s.order;
    r.SamplingType = s.sampling;
    r.ZygosityType = s.zygosity;
    r.LDType = s.ld;
    r.CopyGene = s.copy;
    for (int a = 1; a <= int(s.freq.size()); ++a) r.AlleleFreq(a) = s.freq[a - 1];
  }
  return pop;
}

using Pair = std::pair<int, int>;

// Unordered genotype counts of gene g.
std::map<Pair, int> class_counts(const Population& pop, int g) {
  // Keying on (min, max) folds (2, 1) into (1, 2), so the counts ignore which homologue carries
  // which allele.
  std::map<Pair, int> counts;
  for (int i = 1; i <= pop.PopSize; ++i) {
    const int a = pop.Genotype(i, g, 1), b = pop.Genotype(i, g, 2);
    ++counts[{std::min(a, b), std::max(a, b)}];
  }
  return counts;
}

// Each test builds its own system through genes_only_system or ge_system(), and TearDown releases
// it so the next test starts without it.
class CreatePopulationGF : public ::testing::Test {
protected:
  void TearDown() override { BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord)); }
};

// Sampling 1 with N = 10 and p = 0.5: the Hardy-Weinberg counts 2.5, 5, 2.5 round down to 2, 5, 2,
// and the one individual left over goes to (1, 2), the largest class.
TEST_F(CreatePopulationGF, ExactCountsRestShuffleAndHomologueOrderFollowTheDraws) {
  genes_only_system({2});
  Population pop = make_population(10, {{.freq = {0.5f, 0.5f}, .sampling = 1}});
  num::RNSET(4711);
  BRLIB_CREATEPOPULATIONGF(pop);

  // Blocks 2 x (1,1), 5 x (1,2), 2 x (2,2); the tenth individual goes to (1,2), the largest.
  const std::array<Pair, 10> layout = {Pair{1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 2},
                                       {1, 2},     {1, 2}, {2, 2}, {2, 2}, {1, 2}};
  // Reseeding replays the draws in the order the creation made them: the permutation of
  // individuals first, then one homologue-order draw for each individual.
  num::RNSET(4711);
  std::array<int, 10> perm{};
  std::array<int, 10> r{};
  num::RNPER(10, perm.data());
  num::RNUND(10, 2, r.data());
  for (int i = 1; i <= 10; ++i) {
    // Individual i takes the class in slot perm[i - 1] of the layout; the permutation values run
    // from 1 to 10.
    Pair want = layout[perm[i - 1] - 1];
    // A draw of 2 puts the second allele of the pair on homologue 1.
    if (r[i - 1] == 2) std::swap(want.first, want.second);
    EXPECT_EQ(pop.Genotype(i, 1, 1), want.first) << "individual " << i;
    EXPECT_EQ(pop.Genotype(i, 1, 2), want.second) << "individual " << i;
  }
  // A permutation of 10 takes 9 draws, the homologue order 10.
  const std::int32_t after = num::RNGET();
  // Nineteen uniforms from the same seed must reach the same state, so the creation drew exactly
  // 19 numbers.
  num::RNSET(4711);
  std::array<float, 19> skip{};
  num::RNUN(19, skip.data());
  EXPECT_EQ(after, num::RNGET());
  EXPECT_EQ(class_counts(pop, 1), (std::map<Pair, int>{{{1, 1}, 2}, {{1, 2}, 6}, {{2, 2}, 2}}));
}

// Each case uses exact counts (sampling 1) and seed 99. In "Hardy-Weinberg counts met exactly",
// 1000 x 0.09 = 90, 1000 x 2 x 0.3 x 0.7 = 420 and 1000 x 0.49 = 490. In "three alleles", 100 x
// 0.04 = 4, 100 x 2 x 0.2 x 0.3 = 12 and so on, summing to 100. With zygosity 2 only homozygotes
// are made, at N x p each.
TEST_F(CreatePopulationGF, ExactCountCases) {
  struct Case {
    const char* what;
    int size;
    int zygosity;
    std::vector<float> freq;
    std::map<Pair, int> want;
  };
  // In "equal largest counts", 3 x 0.5 gives 1 and 1, and the one left over goes to the first
  // class, giving 2 and 1. In "surplus above N", 1000 x 0.501 rounds to 501, and the total is cut
  // back so that it is 1000.
  const std::vector<Case> cases = {
      {"0.0001 lifts 10 x 0.7f (just below 7) to 7", 10, 2, {0.3f, 0.7f}, {{{1, 1}, 3}, {{2, 2}, 7}}},
      {"one individual, all counts 0: class 1", 1, 1, {0.5f, 0.5f}, {{{1, 1}, 1}}},
      {"equal largest counts: the rest goes to the first", 3, 2, {0.5f, 0.5f}, {{{1, 1}, 2}, {{2, 2}, 1}}},
      {"Hardy-Weinberg counts met exactly", 1000, 1, {0.3f, 0.7f}, {{{1, 1}, 90}, {{1, 2}, 420}, {{2, 2}, 490}}},
      {"three alleles", 100, 1, {0.2f, 0.3f, 0.5f},
       {{{1, 1}, 4}, {{1, 2}, 12}, {{1, 3}, 20}, {{2, 2}, 9}, {{2, 3}, 30}, {{3, 3}, 25}}},
      {"surplus above N is cut at N", 1000, 2, {0.5f, 0.501f}, {{{1, 1}, 500}, {{2, 2}, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The system is rebuilt for every case because the number of alleles changes from case to
    // case.
    genes_only_system({int(c.freq.size())});
    Population pop = make_population(c.size, {{.freq = c.freq, .sampling = 1, .zygosity = c.zygosity}});
    num::RNSET(99);
    BRLIB_CREATEPOPULATIONGF(pop);
    EXPECT_EQ(class_counts(pop, 1), c.want);
  }
}

// With frequencies 0.9 and 0.1 and only homozygotes, allele 1 gets 9 of the 10 individuals in
// allele order. When the order is reversed it takes 0.1 and gets 1.
TEST_F(CreatePopulationGF, AlleleOrderTypesReverseOnlyTwoAlleleGenes) {
  struct Case {
    int order, interest, background;
    int allele1;  // individuals homozygous for allele 1 out of 10 (given frequencies 0.9, 0.1)
  };
  const std::vector<Case> cases = {
      {1, 2, 0, 9},  // allele order
      {2, 2, 0, 1},  // allele of interest 2 comes first
      {2, 1, 0, 9},
      {3, 2, 0, 1},  // no background allele: as type 2
      {3, 2, 1, 9},  // background allele 1 comes first
      {3, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " interest " << c.interest << " background "
                                    << c.background);
    genes_only_system({2});
    // AlleleOfInterest and BackgroundAllele are set on the system's gene before the population is
    // made; they are stored as int8_t.
    ge_system().Genes(1).AlleleOfInterest = std::int8_t(c.interest);
    ge_system().Genes(1).BackgroundAllele = std::int8_t(c.background);
    Population pop = make_population(10, {{.freq = {0.9f, 0.1f}, .sampling = 1, .zygosity = 2, .order = c.order}});
    BRLIB_CREATEPOPULATIONGF(pop);
    EXPECT_EQ(class_counts(pop, 1)[Pair(1, 1)], c.allele1);
  }
  // A three-allele gene with order type 2 and allele of interest 2 keeps allele order: 10 x 0.6,
  // 0.3 and 0.1 give 6, 3 and 1.
  genes_only_system({3});
  ge_system().Genes(1).AlleleOfInterest = 2;
  Population pop = make_population(10, {{.freq = {0.6f, 0.3f, 0.1f}, .sampling = 1, .zygosity = 2, .order = 2}});
  BRLIB_CREATEPOPULATIONGF(pop);
  EXPECT_EQ(class_counts(pop, 1), (std::map<Pair, int>{{{1, 1}, 6}, {{2, 2}, 3}, {{3, 3}, 1}}));
}

// u is the first deviate after seed 2024. Setting the first frequency to u makes K(1) equal u, so
// the deviate is not below K(1) and gives class 2. One float step above u makes the deviate fall
// below K(1), which gives class 1.
TEST_F(CreatePopulationGF, SampledDeviateEqualToACumulativeSumGoesToTheNextClass) {
  genes_only_system({2});
  num::RNSET(2024);
  const float u = num::rnun1();
  for (const auto& [first, want] : {std::pair{u, 2}, std::pair{std::nextafter(u, 1.0f), 1}}) {
    // Zygosity 2 leaves only the homozygous classes (1, 1) and (2, 2), so the class number shows
    // on both homologues.
    Population pop = make_population(1, {{.freq = {first, 1.0f - first}, .sampling = 2, .zygosity = 2}});
    // Reseeding makes the creation draw the same u as its first deviate.
    num::RNSET(2024);
    BRLIB_CREATEPOPULATIONGF(pop);
    EXPECT_EQ(pop.Genotype(1, 1, 1), want);
    EXPECT_EQ(pop.Genotype(1, 1, 2), want);
  }
}

TEST_F(CreatePopulationGF, SampledClassCountsTheSumsAtOrBelowTheDeviateEvenPastANaN) {
  // A NaN frequency passes the check (no comparison with the sum holds); the sums after it are
  // NaN and never at or below a deviate, so a deviate past K(1) = 0.3 gives class 2, never 3.
  genes_only_system({3});
  const int n = 400;
  Population pop = make_population(n, {{.freq = {0.3f, std::nanf(""), 0.7f}, .sampling = 2, .zygosity = 2}});
  num::RNSET(8086);
  BRLIB_CREATEPOPULATIONGF(pop);
  // With zygosity 2 the replay takes one class deviate per individual, in individual order.
  num::RNSET(8086);
  std::vector<float> u(n);
  num::RNUN(n, u.data());
  for (int i = 1; i <= n; ++i) {
    // A deviate below 0.3 has no sum at or below it and gives class 1. Any other deviate has only
    // K(1) at or below it, because the NaN sums never compare as at or below, and so gives class
    // 2.
    const int want = u[std::size_t(i - 1)] < 0.3f ? 1 : 2;
    ASSERT_EQ(Pair(pop.Genotype(i, 1, 1), pop.Genotype(i, 1, 2)), Pair(want, want)) << "individual " << i;
  }
}

// The tables are made for 5 rows and filled with 9 as a marker, and then PopSize drops to 3. The
// creation writes rows 1 to 3 and leaves rows 4 and 5 as they were.
TEST_F(CreatePopulationGF, TablesMadeForMoreIndividualsThanPopSizeKeepTheRowsBeyondIt) {
  genes_only_system({2});
  Population pop = make_population(5, {{.freq = {0.5f, 0.5f}, .sampling = 1}});
  for (int i = 1; i <= 5; ++i) pop.Genotype(i, 1, 1) = pop.Genotype(i, 1, 2) = 9;
  pop.PopSize = 3;
  num::RNSET(21);
  BRLIB_CREATEPOPULATIONGF(pop);
  for (int i = 1; i <= 3; ++i) EXPECT_NE(pop.Genotype(i, 1, 1), 9) << "individual " << i;
  for (int i = 4; i <= 5; ++i) EXPECT_EQ(pop.Genotype(i, 1, 2), 9) << "individual " << i;
}

// Sampling 2 over three alleles: the n class deviates are all drawn first and the n
// homologue-order draws after them, not one pair per individual.
TEST_F(CreatePopulationGF, SampledClassesAndHomologueOrderFollowTheDraws) {
  genes_only_system({3});
  const int n = 200;
  Population pop = make_population(n, {{.freq = {0.25f, 0.25f, 0.5f}, .sampling = 2}});
  num::RNSET(31337);
  BRLIB_CREATEPOPULATIONGF(pop);

  // Classes (1,1) .0625, (1,2) .125, (1,3) .25, (2,2) .0625, (2,3) .25, (3,3) .25.
  const std::array<Pair, 6> pairs = {Pair{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
  // The class probabilities are p_i^2 for homozygotes and 2 p_i p_j for heterozygotes. For
  // example, (1, 3) is 2 x 0.25 x 0.5 = 0.25 and (3, 3) is 0.5^2 = 0.25.
  const std::array<float, 6> p = {0.0625f, 0.125f, 0.25f, 0.0625f, 0.25f, 0.25f};
  std::array<float, 6> k{};
  float sum = 0.0f;
  // k holds the running sums, so k[5] is 1.
  for (int j = 0; j < 6; ++j) k[j] = sum += p[j];
  num::RNSET(31337);
  std::vector<float> u(n);
  std::vector<int> r(n);
  num::RNUN(n, u.data());
  num::RNUND(n, 2, r.data());
  for (int i = 1; i <= n; ++i) {
    // The class index counts the sums at or below the deviate and stops at 5, so a deviate at or
    // past the last sum still lands in (3, 3).
    int c = 0;
    while (c < 5 && k[c] <= u[i - 1]) ++c;
    Pair want = pairs[c];
    if (r[i - 1] == 2) std::swap(want.first, want.second);
    ASSERT_EQ(Pair(pop.Genotype(i, 1, 1), pop.Genotype(i, 1, 2)), want) << "individual " << i;
  }
}

TEST_F(CreatePopulationGF, DrawsPerGeneAndSkippedGenesTakeNone) {
  // Genes sampled, exact, left alone, sampled: 2N + (N - 1 + N) + 0 + 2N draws.
  const int n = 25;
  genes_only_system({2, 2, 2, 2});
  Population pop = make_population(n, {{.freq = {0.4f, 0.6f}, .sampling = 2},
                                       {.freq = {0.4f, 0.6f}, .sampling = 1},
                                       {.freq = {0.4f, 0.6f}, .sampling = 0},
                                       {.freq = {0.4f, 0.6f}, .sampling = 2}});
  // Gene 3 is preset to (2, 1) and every first parent to 7. After the creation, gene 3 is
  // untouched and the parents are cleared to 0.
  for (int i = 1; i <= n; ++i) {
    pop.Genotype(i, 3, 1) = 2;
    pop.Genotype(i, 3, 2) = 1;
    pop.Parents(i, 1) = 7;
  }
  num::RNSET(555);
  BRLIB_CREATEPOPULATIONGF(pop);
  const std::int32_t after = num::RNGET();
  num::RNSET(555);
  // For n = 25 this is 50 + 49 + 25 + 0 + 50 = 149 uniforms, i.e. 6n - 1.
  std::vector<float> skip(6 * n - 1);
  num::RNUN(int(skip.size()), skip.data());
  EXPECT_EQ(after, num::RNGET());
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(pop.Genotype(i, 3, 1), 2);
    EXPECT_EQ(pop.Genotype(i, 3, 2), 1);
    EXPECT_EQ(pop.Parents(i, 1), 0);
  }

  // Without the left-alone gene the last gene gets the same genotypes.
  genes_only_system({2, 2, 2});
  // Gene 3 here sits where gene 4 sat above and starts from the same stream position, so equal
  // genotypes show that the left-alone gene moved the stream by nothing.
  Population short_pop = make_population(n, {{.freq = {0.4f, 0.6f}, .sampling = 2},
                                             {.freq = {0.4f, 0.6f}, .sampling = 1},
                                             {.freq = {0.4f, 0.6f}, .sampling = 2}});
  num::RNSET(555);
  BRLIB_CREATEPOPULATIONGF(short_pop);
  for (int i = 1; i <= n; ++i)
    for (int h = 1; h <= 2; ++h) EXPECT_EQ(short_pop.Genotype(i, 3, h), pop.Genotype(i, 4, h));
}

TEST_F(CreatePopulationGF, NoGeneMadeLeavesParentsAlone) {
  genes_only_system({2});
  // With sampling 3 no gene is made, so the parent set by hand must survive and no draw may be
  // taken.
  Population pop = make_population(3, {{.freq = {0.5f, 0.5f}, .sampling = 3}});
  pop.Parents(2, 2) = 9;
  // The comma expression seeds first and then reads the state, so before holds the state as it is
  // right after seeding.
  const std::int32_t before = (num::RNSET(8), num::RNGET());
  BRLIB_CREATEPOPULATIONGF(pop);
  EXPECT_EQ(pop.Parents(2, 2), 9);
  EXPECT_EQ(num::RNGET(), before);
}

// Mixed sampling, zygosity and linkage settings must still be repeatable: two populations made
// from the same seed must match allele for allele.
TEST_F(CreatePopulationGF, SameSeedSamePopulation) {
  genes_only_system({2, 3, 2, 4});
  const std::vector<GeneSetting> genes = {{.freq = {0.3f, 0.7f}, .sampling = 2, .ld = 1},
                                          {.freq = {0.2f, 0.3f, 0.5f}, .sampling = 1, .ld = 2},
                                          {.freq = {0.5f, 0.5f}, .sampling = 2, .zygosity = 2},
                                          {.freq = {0.1f, 0.2f, 0.3f, 0.4f}, .sampling = 1}};
  Population a = make_population(40, genes);
  Population b = make_population(40, genes);
  num::RNSET(12345);
  BRLIB_CREATEPOPULATIONGF(a);
  num::RNSET(12345);
  BRLIB_CREATEPOPULATIONGF(b);
  for (int i = 1; i <= 40; ++i)
    for (int g = 1; g <= 4; ++g)
      for (int h = 1; h <= 2; ++h) ASSERT_EQ(a.Genotype(i, g, h), b.Genotype(i, g, h));
}

TEST_F(CreatePopulationGF, RandomMatingGivesHardyWeinbergProportions) {
  // 20000 individuals: a genotype frequency has a standard error below 0.0035; tolerance 0.012.
  const int n = 20000;
  genes_only_system({2, 3, 2});
  Population pop = make_population(n, {{.freq = {0.3f, 0.7f}, .sampling = 2},
                                       {.freq = {0.2f, 0.3f, 0.5f}, .sampling = 2},
                                       {.freq = {0.6f, 0.4f}, .sampling = 2, .zygosity = 2}});
  num::RNSET(20240601);
  BRLIB_CREATEPOPULATIONGF(pop);
  const std::vector<std::vector<double>> freqs = {{0.3, 0.7}, {0.2, 0.3, 0.5}};
  for (int g = 1; g <= 2; ++g) {
    const auto counts = class_counts(pop, g);
    const std::vector<double>& f = freqs[g - 1];
    for (int a1 = 1; a1 <= int(f.size()); ++a1)
      for (int a2 = a1; a2 <= int(f.size()); ++a2) {
        // The Hardy-Weinberg expectation is p^2 for a homozygous class and 2pq for a heterozygous
        // one.
        const double expected = a1 == a2 ? f[a1 - 1] * f[a1 - 1] : 2.0 * f[a1 - 1] * f[a2 - 1];
        const auto it = counts.find({a1, a2});
        // Looking the class up with find treats a missing class as 0 observed instead of adding it
        // to the map.
        const double observed = it == counts.end() ? 0.0 : double(it->second) / n;
        EXPECT_NEAR(observed, expected, 0.012) << "gene " << g << " class " << a1 << a2;
      }
  }
  // Heterozygotes carry either allele on homologue 1 half of the time.
  int hets = 0, first_on_one = 0;
  for (int i = 1; i <= n; ++i)
    if (pop.Genotype(i, 1, 1) != pop.Genotype(i, 1, 2)) {
      ++hets;
      // The comparison adds 1 when allele 1 sits on homologue 1 of a heterozygote.
      first_on_one += pop.Genotype(i, 1, 1) == 1;
    }
  // Roughly 2 x 0.3 x 0.7 x 20000 = 8400 heterozygotes give a standard error near 0.0055, so 0.02
  // is about 3.6 of them.
  EXPECT_NEAR(double(first_on_one) / hets, 0.5, 0.02);
  // Homozygotes only: no heterozygote, allele 1 in 60 % of the individuals.
  const auto homs = class_counts(pop, 3);
  EXPECT_EQ(homs.count({1, 2}), 0u);
  // at() throws if no (1, 1) class exists, so the test also fails when allele 1 never appears.
  EXPECT_NEAR(double(homs.at({1, 1})) / n, 0.6, 0.012);
}

TEST_F(CreatePopulationGF, CopiedGenesTakeBothHomologuesOfTheirSource) {
  genes_only_system({2, 2, 2, 3, 2});
  const int n = 30;
  // Gene 2 copies gene 1, gene 3 copies gene 2 (a copy passes on), gene 5 copies the
  // three-allele gene 4 (refused), and gene 4 names no gene at all.
  Population pop = make_population(n, {{.freq = {0.5f, 0.5f}, .sampling = 2},
                                       {.freq = {0.5f, 0.5f}, .sampling = 2, .copy = 1},
                                       {.freq = {0.5f, 0.5f}, .sampling = 2, .copy = 2},
                                       {.freq = {0.2f, 0.3f, 0.5f}, .sampling = 2, .copy = 99},
                                       {.freq = {1.0f, 0.0f}, .sampling = 2, .copy = 4}});
  num::RNSET(77);
  BRLIB_CREATEPOPULATIONGF(pop);
  // The copy checks would pass trivially if gene 1 were the same everywhere; comparing with
  // individual 1's first allele shows that it varies.
  bool gene1_varies = false;
  for (int i = 1; i <= n; ++i)
    for (int h = 1; h <= 2; ++h) {
      EXPECT_EQ(pop.Genotype(i, 2, h), pop.Genotype(i, 1, h));
      EXPECT_EQ(pop.Genotype(i, 3, h), pop.Genotype(i, 1, h));
      // Gene 5's copy is refused, so it is made from its own frequencies {1, 0}, which give allele
      // 1 everywhere.
      EXPECT_EQ(pop.Genotype(i, 5, h), 1);
      gene1_varies |= pop.Genotype(i, 1, h) != pop.Genotype(1, 1, 1);
    }
  EXPECT_TRUE(gene1_varies);
}

TEST_F(CreatePopulationGF, LinkagePhaseCarriesAlongTheGenes) {
  struct Case {
    int ld;
    Pair at_g, next;
    Pair want;
  };
  // The LD code of gene g sets the phase of the next gene against homologue 1 of gene g. With
  // coupling, the next gene's homologue 1 takes gene g's homologue 1 allele; with repulsion, it
  // takes the other allele.
  const std::vector<Case> cases = {
      {1, {1, 2}, {2, 1}, {1, 2}},  // coupling
      {2, {1, 2}, {2, 1}, {2, 1}},  // repulsion
      {2, {1, 2}, {1, 2}, {2, 1}},
      {1, {2, 2}, {1, 2}, {2, 1}},  // gene g homozygous still sets the phase
      {1, {1, 2}, {2, 2}, {2, 2}},  // a homozygous next gene never changes
      {0, {1, 2}, {2, 1}, {2, 1}},  // no phase rule
  };
  genes_only_system({2, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ld " << c.ld);
    // No frequencies are given; the genotypes of both genes are set by hand, and only gene 1's LD
    // code is varied.
    Population pop = make_population(1, {{.freq = {}, .ld = c.ld}, {}});
    pop.Genotype(1, 1, 1) = std::int8_t(c.at_g.first);
    pop.Genotype(1, 1, 2) = std::int8_t(c.at_g.second);
    pop.Genotype(1, 2, 1) = std::int8_t(c.next.first);
    pop.Genotype(1, 2, 2) = std::int8_t(c.next.second);
    // BRLIB_CREATEPOPULATIONGF3 is called on genotypes that are already in place, so only the
    // phase step acts on them.
    BRLIB_CREATEPOPULATIONGF3(pop);
    EXPECT_EQ(Pair(pop.Genotype(1, 2, 1), pop.Genotype(1, 2, 2)), c.want);
  }

  // Coupling along five genes: every heterozygous gene carries homologue 1's allele of the gene
  // before it, so the phase runs through the chromosome; the last gene's code is never used.
  genes_only_system({2, 2, 2, 2, 2});
  std::vector<GeneSetting> genes(5, GeneSetting{.freq = {0.5f, 0.5f}, .sampling = 2, .ld = 1});
  // The fifth gene has no next gene, so its repulsion code has nothing to act on.
  genes[4].ld = 2;
  Population pop = make_population(500, genes);
  num::RNSET(606);
  BRLIB_CREATEPOPULATIONGF(pop);
  for (int i = 1; i <= 500; ++i)
    for (int g = 1; g <= 4; ++g)
      if (pop.Genotype(i, g + 1, 1) != pop.Genotype(i, g + 1, 2)) {
        // Homozygous genes are skipped because either order of their alleles fits the rule.
        ASSERT_EQ(pop.Genotype(i, g + 1, 1), pop.Genotype(i, g, 1)) << "individual " << i << " gene " << g + 1;
      }
}

TEST_F(CreatePopulationGF, ChecksComeFirstAndWriteNothing) {
  genes_only_system({2, 2});
  // Only Genotypes are initialised here, so the gene-frequency table the creation checks for is
  // absent.
  Population no_freq;
  no_freq.PopSize = 4;
  BRLIB_INITIALISE(int(RecordPart::Genotypes), no_freq);
  EXPECT_THROW(
      try { BRLIB_CREATEPOPULATIONGF(no_freq); } catch (const rt::Fatal& e) {
        EXPECT_STREQ(e.what(), "*** Error in Brlib_CreatePopulationGF : Gene freq not initialised ***");
        throw;
      },
      rt::Fatal);

  struct Case {
    float f1, f2;
    bool passes;
  };
  const std::vector<Case> cases = {
      {1.001f, 0.0f, true}, {0.999f, 0.0f, true}, {0.5f, 0.5011f, false}, {0.5f, 0.4989f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f1 << " + " << c.f2);
    // Gene 1 is fine; the check of gene 2 ends the program before gene 1 is made.
    Population pop = make_population(4, {{.freq = {0.5f, 0.5f}}, {.freq = {c.f1, c.f2}}});
    if (c.passes) {
      EXPECT_NO_THROW(BRLIB_CREATEPOPULATIONGF(pop));
    } else {
      EXPECT_THROW(
          try { BRLIB_CREATEPOPULATIONGF(pop); } catch (const rt::Fatal& e) {
            EXPECT_STREQ(e.what(), "*** Error in Brlib_CreatePopulationGF : Incorrect allele frequencies ***");
            throw;
          },
          rt::Fatal);
      // Gene 1's genotypes keep the 0 they were initialised with, which shows that the check ended
      // the call before any gene was written.
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(pop.Genotype(i, 1, 1), 0);
    }
  }
}

}  // namespace
}  // namespace brlib
