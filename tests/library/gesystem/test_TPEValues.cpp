// TPE values: the entity lists with their weighted tables, the TPE network sets, the background
// alleles and the genotypic values in the TPE.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_GenotypeValues.h"
#include "Brlibm_GenotypeValuesTPE.h"
#include "GenotypeValuesTestSystem.h"

namespace {

using namespace brlib;
using namespace gvtest;

class TPEValues : public ::testing::Test {
protected:
  void SetUp() override { BRLIB_CLOSEDOWN(9); }
  void TearDown() override { BRLIB_CLOSEDOWN(9); }
};

std::vector<float> table_of(const TPEEntity& entity) {
  return std::vector<float>(entity.TPEValues.data(), entity.TPEValues.data() + entity.TPEValues.size());
}

// The TPE value of a per-ET table: sum of ETFreq x value in double, rounded once.
float weighted(const std::vector<float>& freq, const std::vector<float>& per_et) {
  double sum = 0.0;
  for (std::size_t e = 0; e < freq.size(); ++e) sum += double(freq[e]) * double(per_et[e]);
  return float(sum);
}

TEST_F(TPEValues, AdditiveTablesAreWeightedByFrequencyWithoutRescaling) {
  struct Case {
    std::vector<float> freq;
    std::vector<std::vector<float>> values;  // per ET: AA, Aa, aa
    std::vector<float> expected;             // about
  };
  const Case cases[] = {
      {{1.0f}, {{2.5f, -1.25f, 7.0f}}, {2.5f, -1.25f, 7.0f}},
      {{0.3f, 0.7f}, {{1.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 1.0f}}, {0.3f, 0.5f, 0.7f}},
      {{0.3f, 0.6f}, {{2.0f, 2.0f, 2.0f}, {2.0f, 2.0f, 2.0f}}, {1.8f, 1.8f, 1.8f}},
  };
  for (const Case& c : cases) {
    SystemLayout layout;
    layout.et_freq = c.freq;
    layout.alleles = {2, 2};
    layout.slot_traits = {{1}, {2, 1}};  // gene 2 acts on trait 1 through its second slot
    layout.additive = {{}, {{2, 2}}};
    build_system(layout);
    Gene& gene = ge_system().Genes(2);
    for (std::size_t e = 0; e < c.freq.size(); ++e)
      for (int r = 1; r <= 3; ++r) gene.GenoValue(2, int(e) + 1, r) = c.values[e][std::size_t(r - 1)];
    BRLIB_DEFINETPEENTITYVALUES(1);

    const Trait& trait = ge_system().Traits(1);
    ASSERT_EQ(trait.NumTPEEntities, 1);
    const TPEEntity& entity = trait.TPEEntities(1);
    EXPECT_EQ(entity.EntityKind, 1);
    EXPECT_EQ(entity.EntityIndex, 2);
    EXPECT_EQ(entity.EntitySlot, 2);
    ASSERT_EQ(entity.TPEValues.size(), 3u);
    for (int r = 1; r <= 3; ++r) {
      std::vector<float> per_et;
      for (const auto& v : c.values) per_et.push_back(v[std::size_t(r - 1)]);
      EXPECT_EQ(entity.TPEValues(r), weighted(c.freq, per_et));
      EXPECT_NEAR(entity.TPEValues(r), c.expected[std::size_t(r - 1)], 1e-6);
    }
  }
}

TEST_F(TPEValues, CodeOneWithRandomModelsChangesNothing) {
  SystemLayout layout;
  layout.et_freq = {0.5f, 0.5f};
  layout.alleles = {2};
  layout.slot_traits = {{1}};
  layout.additive = {{}, {{1, 1}}};
  build_system(layout);
  GESystem& ges = ge_system();
  ges.Genes(1).GenoValue(1, 1, 1) = 4.0f;
  ges.RandomModelsSwitch = 1;
  BRLIB_DEFINETPEENTITYVALUES(1);
  EXPECT_EQ(ges.Traits(1).NumTPEEntities, 0);
  EXPECT_FALSE(ges.Traits(1).TPEEntities.made());

  BRLIB_DEFINETPEENTITYVALUES(2);
  ASSERT_EQ(ges.Traits(1).NumTPEEntities, 1);
  EXPECT_EQ(ges.Traits(1).TPEEntities(1).TPEValues(1), 2.0f);

  ges.Genes(1).GenoValue(1, 1, 1) = 8.0f;
  BRLIB_DEFINETPEENTITYVALUES(1);  // the list of the current model stays
  EXPECT_EQ(ges.Traits(1).TPEEntities(1).TPEValues(1), 2.0f);

  ges.RandomModelsSwitch = 0;
  BRLIB_DEFINETPEENTITYVALUES(1);  // rebuilt from the new values
  ASSERT_EQ(ges.Traits(1).NumTPEEntities, 1);
  EXPECT_EQ(ges.Traits(1).TPEEntities(1).TPEValues(1), 4.0f);
  EXPECT_FALSE(ges.Traits(0).TPEEntities.made()) << "the marker set never gets a list";
}

// Three environment types; networks 1..3 over genes (1, 2) of trait 1 listing `ets` each.
SystemLayout three_network_system(std::vector<std::vector<int>> ets) {
  SystemLayout layout;
  layout.et_freq = {0.2f, 0.3f, 0.5f};
  layout.alleles = {2, 3, 2};
  layout.slot_traits = {{1}, {1}, {1}};
  layout.additive = {{}, {{3, 1}}};
  for (const auto& e : ets) layout.networks.push_back({1, {1, 2}, e});
  return layout;
}

TEST_F(TPEValues, NetworkSetsTakeOneColumnPerEnvironmentType) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> ets;  // NetETs of networks 1..3
    int first_listing;                  // expected EntityIndex
    std::vector<int> supplier;          // network that supplies the column of ET 1..3
  };
  const Case cases[] = {
      {"one type each, out of order", {{2}, {1}, {3}}, 1, {2, 1, 3}},
      {"a later member overwrites", {{1, 2}, {2}, {3}}, 1, {1, 2, 3}},
      {"first member lists nothing", {{}, {3, 1}, {2}}, 2, {2, 3, 2}},
  };
  for (const Case& c : cases) {
    build_system(three_network_system(c.ets));
    Lcg rng(21);
    fill_random_values(rng);
    BRLIB_DEFINETPEENTITYVALUES(1);
    const GESystem& ges = ge_system();
    const Trait& trait = ges.Traits(1);
    ASSERT_EQ(trait.NumTPEEntities, 2) << c.what;
    EXPECT_EQ(trait.TPEEntities(1).EntityKind, 1);
    const TPEEntity& set = trait.TPEEntities(2);
    EXPECT_EQ(set.EntityKind, 2) << c.what;
    EXPECT_EQ(set.EntityIndex, c.first_listing) << c.what;
    EXPECT_EQ(set.EntitySlot, 0);
    ASSERT_EQ(set.TPEValues.size(), 18u);
    for (int r = 1; r <= 18; ++r) {
      std::vector<float> per_et;
      for (int e = 1; e <= 3; ++e) per_et.push_back(ges.Networks(c.supplier[std::size_t(e - 1)]).NetValues(r));
      EXPECT_EQ(set.TPEValues(r), weighted({0.2f, 0.3f, 0.5f}, per_et)) << c.what << " row " << r;
    }
  }
}

TEST_F(TPEValues, TraitsThatCannotBeGivenAList) {
  // One network over all three types: a set of one member.
  build_system(three_network_system({{1, 2, 3}}));
  BRLIB_DEFINETPEENTITYVALUES(1);
  EXPECT_EQ(ge_system().Traits(1).NumTPEEntities, 0);
  EXPECT_FALSE(ge_system().Traits(1).TPEEntities.made());

  // Two additive genes and three networks over two types: the odd network makes a set of three.
  SystemLayout layout;
  layout.et_freq = {0.5f, 0.5f};
  layout.num_traits = 2;
  layout.alleles = {2, 2, 2, 2, 2};
  layout.slot_traits = {{1}, {1}, {1}, {1}, {2}};
  layout.additive = {{}, {{1, 1}, {2, 1}}, {{5, 1}}};
  layout.networks = {{1, {3, 4}, {1}}, {1, {3, 4}, {2}}, {1, {3, 4}, {1}}};
  build_system(layout);
  BRLIB_DEFINETPEENTITYVALUES(1);
  EXPECT_EQ(ge_system().Traits(1).NumTPEEntities, 0);
  EXPECT_EQ(ge_system().Traits(2).NumTPEEntities, 1) << "other traits keep their lists";

  // An additive gene with a network or a plug-in in its slot in any environment type.
  for (int which = 0; which < 2; ++which) {
    layout.networks = {};
    build_system(layout);
    Gene& gene = ge_system().Genes(2);
    (which == 0 ? gene.GeneNetwork : gene.GenePlugin)(1, 2) = 1;
    BRLIB_DEFINETPEENTITYVALUES(2);
    EXPECT_EQ(ge_system().Traits(1).NumTPEEntities, 0) << which;
    EXPECT_FALSE(ge_system().Traits(1).TPEEntities.made());
    EXPECT_EQ(ge_system().Traits(2).NumTPEEntities, 1);
  }
}

TEST_F(TPEValues, ListHoldsExactlyTheEntitiesFormed) {
  // Networks 1 (trait 1, type 1) and 2 (trait 2, type 2) over the same genes: each trait's set
  // takes in the other's network, one entity each although NumTraitNetworks div NumETs is 0.
  SystemLayout layout;
  layout.et_freq = {0.4f, 0.6f};
  layout.num_traits = 3;
  layout.alleles = {2, 2, 2};
  layout.slot_traits = {{1, 2}, {1, 2}, {3}};
  layout.additive = {{}, {}, {}, {{3, 1}}};
  layout.networks = {{1, {1, 2}, {1}}, {2, {1, 2}, {2}}};
  build_system(layout);
  Lcg rng(4);
  fill_random_values(rng);
  BRLIB_DEFINETPEENTITYVALUES(1);
  const GESystem& ges = ge_system();
  for (int t = 1; t <= 2; ++t) {
    const Trait& trait = ges.Traits(t);
    ASSERT_EQ(trait.NumTPEEntities, 1) << t;
    ASSERT_EQ(trait.TPEEntities.size(), 1u);
    EXPECT_EQ(trait.TPEEntities(1).EntityKind, 2);
    EXPECT_EQ(trait.TPEEntities(1).EntityIndex, 1);
    EXPECT_EQ(trait.TPEEntities(1).TPEValues(5),
              weighted({0.4f, 0.6f}, {ges.Networks(1).NetValues(5), ges.Networks(2).NetValues(5)}));
  }

  // Trait 3 lists both networks, whose NetTrait is 2: no set is started by trait 3, so its list
  // ends after its additive gene instead of carrying a default entity.
  GESystem& w = ge_system();
  w.Networks(1).NetTrait = 2;
  Trait& t3 = w.Traits(3);
  t3.NumTraitNetworks = 2;
  t3.TraitNetworks.make(1, 2);
  t3.TraitNetworks(1) = 1;
  t3.TraitNetworks(2) = 2;
  BRLIB_DEFINETPEENTITYVALUES(1);
  EXPECT_EQ(ges.Traits(1).NumTPEEntities, 0);
  EXPECT_TRUE(ges.Traits(1).TPEEntities.made());
  ASSERT_EQ(ges.Traits(3).NumTPEEntities, 1);
  EXPECT_EQ(ges.Traits(3).TPEEntities(1).EntityIndex, 3);

  // A set none of whose members acts in a type 1..NumETs gets no entity.
  w.Networks(1).NetTrait = 1;
  w.Networks(1).NetETs(1) = 7;
  w.Networks(2).NetETs(1) = 0;
  BRLIB_DEFINETPEENTITYVALUES(1);
  EXPECT_EQ(ges.Traits(1).NumTPEEntities, 0);
  EXPECT_EQ(ges.Traits(2).NumTPEEntities, 0);

  Population pop;
  make_population(pop, 5, 1, {1, 2, 3}, rng);
  w.EpistasisSwitch = 1;
  BRLIB_GENOTYPEVALUESTPE(pop, pop.Values);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(pop.Values.GValue(j, 1, 1), 0.0f);
}

// Background allele of each gene of one entity by enumerating its combinations.
std::vector<int> expected_background(const std::vector<int>& genes, const std::vector<float>& values) {
  const GESystem& ges = ge_system();
  std::vector<int> best;
  for (std::size_t k = 0; k < genes.size(); ++k) {
    const int n = ges.Genes(genes[k]).NumAlleles;
    std::vector<double> sums(std::size_t(n) + 1, 0.0);
    for (std::size_t r = 0; r < values.size(); ++r) {
      // Digits of r - 1, the last gene fastest.
      std::size_t rest = r;
      int cls = 0;
      for (std::size_t x = genes.size(); x-- > 0;) {
        const int cc = count_classes(ges.Genes(genes[x]).NumAlleles);
        if (x == k) cls = int(rest % std::size_t(cc)) + 1;
        rest /= std::size_t(cc);
      }
      for (int a = 1; a <= n; ++a) {
        bool carries = false;
        for (int b = 1; b <= n; ++b) carries = carries || class_by_enumeration(a, b, n) == cls;
        if (carries) sums[std::size_t(a)] += values[r];
      }
    }
    int b = 1;
    for (int a = 2; a <= n; ++a)
      if (float(sums[std::size_t(a)]) > float(sums[std::size_t(b)])) b = a;
    best.push_back(b);
  }
  return best;
}

TEST_F(TPEValues, BackgroundAllelesOfSingleGenes) {
  struct Case {
    std::vector<float> tpe;  // TPE values of a two-allele gene, one ET with frequency 1
    int allele;
  };
  const Case cases[] = {{{1.0f, 0.4f, 0.2f}, 1}, {{0.2f, 0.4f, 0.2f}, 1}, {{0.1f, 0.2f, 0.9f}, 2}};
  for (const Case& c : cases) {
    SystemLayout layout;
    layout.et_freq = {1.0f};
    layout.alleles = {2, 2};
    layout.slot_traits = {{1}, {1}};
    layout.additive = {{}, {{1, 1}}};
    build_system(layout);
    GESystem& ges = ge_system();
    for (int r = 1; r <= 3; ++r) ges.Genes(1).GenoValue(1, 1, r) = c.tpe[std::size_t(r - 1)];
    ges.Genes(2).BackgroundAllele = 2;  // in no entity: kept
    BRLIB_DEFINETPEENTITYVALUES(1);
    EXPECT_EQ(ges.Genes(1).BackgroundAllele, c.allele);
    EXPECT_EQ(ges.Genes(2).BackgroundAllele, 2);
  }

  // Multi-allelic genes against the enumeration.
  SystemLayout layout;
  layout.et_freq = {0.6f, 0.4f};
  layout.alleles = {3, 5, 4};
  layout.slot_traits = {{1}, {1}, {1}};
  layout.additive = {{}, {{1, 1}, {2, 1}, {3, 1}}};
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    build_system(layout);
    Lcg rng(seed);
    fill_random_values(rng);
    BRLIB_DEFINETPEENTITYVALUES(1);
    const GESystem& ges = ge_system();
    for (int g = 1; g <= 3; ++g)
      EXPECT_EQ(ges.Genes(g).BackgroundAllele, expected_background({g}, table_of(ges.Traits(1).TPEEntities(g)))[0]);
  }
}

TEST_F(TPEValues, BackgroundAllelesOfNetworkSetsAndTheirOrder) {
  // Trait 1: additive gene 1, then a set over genes (1, 2, 3); trait 2: additive gene 1 again.
  SystemLayout layout;
  layout.et_freq = {0.5f, 0.5f};
  layout.num_traits = 2;
  layout.alleles = {2, 3, 2};
  layout.slot_traits = {{1, 2}, {1}, {1}};
  layout.additive = {{}, {{1, 1}}, {{1, 2}}};
  layout.networks = {{1, {1, 2, 3}, {2}}, {1, {1, 2, 3}, {1}}};
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    build_system(layout);
    Lcg rng(seed);
    fill_random_values(rng);
    GESystem& ges = ge_system();
    BRLIB_DEFINETPEENTITYVALUES(1);
    ASSERT_EQ(ges.Traits(1).NumTPEEntities, 2);
    ASSERT_EQ(ges.Traits(2).NumTPEEntities, 1);
    const auto from_set = expected_background({1, 2, 3}, table_of(ges.Traits(1).TPEEntities(2)));
    // Gene 1 keeps the value of trait 1's later entity, the set, whatever traits 1 and 2 say alone.
    EXPECT_EQ(ges.Genes(1).BackgroundAllele, from_set[0]) << seed;
    EXPECT_EQ(ges.Genes(2).BackgroundAllele, from_set[1]) << seed;
    EXPECT_EQ(ges.Genes(3).BackgroundAllele, from_set[2]) << seed;
  }

  // Order over traits: the lowest-numbered trait's entity decides.
  layout.networks = {};
  for (int first_prefers : {1, 2}) {
    build_system(layout);
    GESystem& ges = ge_system();
    const float good[3] = {1.0f, 0.5f, 0.0f}, bad[3] = {0.0f, 0.5f, 1.0f};
    for (int e = 1; e <= 2; ++e)
      for (int r = 1; r <= 3; ++r) {
        ges.Genes(1).GenoValue(1, e, r) = first_prefers == 1 ? good[r - 1] : bad[r - 1];
        ges.Genes(1).GenoValue(2, e, r) = first_prefers == 1 ? bad[r - 1] : good[r - 1];
      }
    BRLIB_DEFINETPEENTITYVALUES(1);
    EXPECT_EQ(ges.Genes(1).BackgroundAllele, first_prefers);
  }
}

TEST_F(TPEValues, HeterozygousTPETargetsTakeTheBackgroundAllele) {
  SystemLayout layout;
  layout.et_freq = {1.0f};
  layout.alleles = {2, 2, 2, 2};
  layout.slot_traits = {{1}, {1}, {1}, {1}};
  layout.additive = {{}, {{1, 1}, {2, 1}, {3, 1}}};
  build_system(layout);
  GESystem& ges = ge_system();
  for (int g = 1; g <= 3; ++g) {
    ges.Genes(g).GenoValue(1, 1, 3) = 1.0f;  // aa best: background allele 2
    ges.Genes(g).AlleleOfInterest = 1;
  }
  ges.Genes(4).AlleleOfInterest = 1;
  // TPE row (NumETs + 1 = 2): gene 1 heterozygous, gene 2 homozygous, gene 3 heterozygous in the
  // other order, gene 4 heterozygous but in no entity (background allele 0).
  const int rows[4][2] = {{1, 2}, {2, 2}, {2, 1}, {1, 2}};
  for (int g = 1; g <= 4; ++g)
    for (int h = 1; h <= 2; ++h) ges.TargetGenotype(2, g, h) = std::int8_t(rows[g - 1][h - 1]);
  ges.TargetGenotype(1, 2, 2) = 1;  // a heterozygous row of an environment type does not count
  BRLIB_DEFINETPEENTITYVALUES(1);
  EXPECT_EQ(ges.Genes(1).AlleleOfInterest, 2);
  EXPECT_EQ(ges.Genes(2).AlleleOfInterest, 1);
  EXPECT_EQ(ges.Genes(3).AlleleOfInterest, 2);
  EXPECT_EQ(ges.Genes(4).AlleleOfInterest, 1);
  EXPECT_EQ(ges.Genes(4).BackgroundAllele, 0);
}

// Two environment types; trait 1: three multi-allelic additive genes and a set over genes 4, 5;
// trait 2: gene 3 through its second slot and a set over genes (1, 6, 2).
SystemLayout tpe_system() {
  SystemLayout layout;
  layout.et_freq = {0.35f, 0.65f};
  layout.num_traits = 2;
  layout.alleles = {3, 2, 4, 2, 3, 2};
  layout.slot_traits = {{1, 2}, {1, 2}, {1, 2}, {1}, {1}, {2}};
  layout.additive = {{}, {{1, 1}, {2, 1}, {3, 1}}, {{3, 2}}};
  layout.networks = {{1, {4, 5}, {1}}, {2, {1, 6, 2}, {2}}, {1, {4, 5}, {2}}, {2, {1, 6, 2}, {1}}};
  return layout;
}

float brute_force_tpe(const Population& pop, int j, int q) {
  const GESystem& ges = ge_system();
  const Trait& trait = ges.Traits(pop.Values.ValueTraits(q));
  float v = 0.0f;
  if (ges.AlleleModel == 0 || ges.AlleleModel == 1)
    for (int i = 1; i <= trait.NumTPEEntities; ++i) {
      const TPEEntity& ent = trait.TPEEntities(i);
      if (ent.EntityKind != 1) continue;
      const int g = ent.EntityIndex, a1 = pop.Genotype(j, g, 1), a2 = pop.Genotype(j, g, 2);
      v += ent.TPEValues(ges.AlleleModel == 0 ? a1 + a2 - 1 : class_by_enumeration(a1, a2, ges.Genes(g).NumAlleles));
    }
  if (ges.EpistasisSwitch == 1)
    for (int i = 1; i <= trait.NumTPEEntities; ++i) {
      const TPEEntity& ent = trait.TPEEntities(i);
      if (ent.EntityKind != 2) continue;
      const EpistaticNetwork& net = ges.Networks(ent.EntityIndex);
      std::vector<int> genes;
      for (int k = 1; k <= net.NumNetGenes; ++k) genes.push_back(net.NetGenes(k));
      v += ent.TPEValues(combination_by_radix(pop, j, genes));
    }
  return v;
}

TEST_F(TPEValues, GenotypeValuesInTheTPEMatchBruteForce) {
  struct Case { int allele_model, epistasis; };
  for (const Case c : {Case{1, 1}, Case{1, 0}, Case{1, 2}, Case{2, 1}}) {
    SystemLayout layout = tpe_system();
    layout.allele_model = c.allele_model;
    layout.epistasis = c.epistasis;
    build_system(layout);
    Lcg rng(31);
    fill_random_values(rng);
    BRLIB_DEFINETPEENTITYVALUES(1);
    ASSERT_EQ(ge_system().Traits(1).NumTPEEntities, 4);
    ASSERT_EQ(ge_system().Traits(2).NumTPEEntities, 2);
    Population pop;
    make_population(pop, 30, 3, {2, 1, 2}, rng);
    pop.Values.GValue.fill(5.0f);
    BRLIB_GENOTYPEVALUESTPE(pop, pop.Values);
    bool any_nonzero = false;
    for (int j = 1; j <= 30; ++j)
      for (int q = 1; q <= 3; ++q) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(pop.Values.GValue(j, q, 1)),
                  std::bit_cast<std::uint32_t>(brute_force_tpe(pop, j, q)))
            << c.allele_model << "/" << c.epistasis << " individual " << j << " column " << q;
        any_nonzero = any_nonzero || pop.Values.GValue(j, q, 1) != 0.0f;
        for (int s = 2; s <= 3; ++s) EXPECT_EQ(pop.Values.GValue(j, q, s), 0.0f);
      }
    EXPECT_TRUE(any_nonzero);
  }
}

TEST_F(TPEValues, TwoAlleleGenesInLanesMatchBruteForceAndFollowNewValues) {
  // Groups of sixteen, a last group padded and a family of one plant on every path; then new
  // gene values with the lists made again, and list values set in place with the change
  // declared, which the kept entity lists must follow.
  StreamPathGuard path_guard;
  for (num::StreamPath path : available_paths()) {
    ASSERT_TRUE(num::set_stream_path(path));
    for (int size : {1, 16, 35}) {
      SCOPED_TRACE("path " + std::to_string(int(path)) + " size " + std::to_string(size));
      build_system(long_two_allele_system(0));
      Lcg rng(std::uint64_t(60 + size));
      fill_random_values(rng);
      BRLIB_DEFINETPEENTITYVALUES(1);
      Population pop;
      make_population(pop, size, 1, {1, 2, 3}, rng);
      for (int round = 1; round <= 3; ++round) {
        BRLIB_GENOTYPEVALUESTPE(pop, pop.Values);
        for (int j = 1; j <= size; ++j)
          for (int q = 1; q <= 3; ++q)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(pop.Values.GValue(j, q, 1)),
                      std::bit_cast<std::uint32_t>(brute_force_tpe(pop, j, q)))
                << "round " << round << " individual " << j << " column " << q;
        if (round == 1) {
          for (int g = 1; g <= ge_system().NumGenes; g += 5) ge_system().Genes(g).GenoValue(1, 1, 1) += 2.0f;
          BRLIB_DEFINETPEENTITYVALUES(2);
        } else if (round == 2) {
          for (TPEEntity& entity : ge_system().Traits(2).TPEEntities) entity.TPEValues(3) -= 1.0f;
          ge_system_changed();
        }
      }
    }
  }
}

TEST_F(TPEValues, TPEValueIsTheFrequencyWeightedMeanOverEnvironmentTypes) {
  // With networks counted in the TPE, the TPE value is sum over E of ETFreq(E) x the value in E.
  build_system(tpe_system());
  Lcg rng(8);
  fill_random_values(rng);
  BRLIB_DEFINETPEENTITYVALUES(1);
  Population pop;
  make_population(pop, 50, 2, {1, 2}, rng);
  BRLIB_GENOTYPEVALUESTPE(pop, pop.Values);
  PopulationValues per_et;
  per_et.NumEnvSlots = 2;
  per_et.NumValueTraits = 2;
  per_et.EnvSlotET.make(1, 50, 1, 2, 0);
  per_et.ValueTraits.make(1, 2, 0);
  per_et.GValue.make(1, 50, 1, 2, 1, 2, 0.0f);
  per_et.ValueTraits(1) = 1;
  per_et.ValueTraits(2) = 2;
  for (int j = 1; j <= 50; ++j) {
    per_et.EnvSlotET(j, 1) = 1;
    per_et.EnvSlotET(j, 2) = 2;
  }
  BRLIB_GENOTYPEVALUES(pop, per_et);
  for (int j = 1; j <= 50; ++j)
    for (int q = 1; q <= 2; ++q) {
      const double mean = 0.35 * per_et.GValue(j, q, 1) + 0.65 * per_et.GValue(j, q, 2);
      EXPECT_NEAR(pop.Values.GValue(j, q, 1), mean, 1e-4 * (1.0 + std::fabs(mean))) << j << " " << q;
    }
}

}  // namespace
