// Target genotypes: best and worst pairs and values per environment type and in the TPE, checked
// against an independent enumeration of every multilocus genotype, the tie rules, marker loci,
// network groups and the limit on their size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "Brlibm_TargetGenotypes.h"
#include "ModelTestSystem.h"
#include "runtime/Stop.h"

namespace {

using namespace modeltest;

// Test-local generator, independent of the library's stream.
class Lcg {
public:
  explicit Lcg(std::uint64_t seed) : s_(seed) {}
  std::uint32_t next() {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return std::uint32_t(s_ >> 33);
  }
  int below(int n) { return int(next() % std::uint32_t(n)); }
  float value() { return float(int(next() % 20001) - 10000) / 1000.0f; }  // -10..10

private:
  std::uint64_t s_;
};

// Value of trait t >= 1 in environment type e for the classes cls[g] (1-based genes), in double.
double trait_value(int t, int e, const std::vector<int>& cls) {
  const GESystem& ges = ge_system();
  double v = 0.0;
  const Trait& trait = ges.Traits(t);
  for (int j = 1; j <= trait.NumAdditiveGenes; ++j) {
    const int g = trait.AdditiveGenes(j);
    v += ges.Genes(g).GenoValue(trait.GeneTraitSlot(j), e, cls[std::size_t(g)]);
  }
  for (int w = 1; w <= ges.NumNetworks; ++w) {
    const EpistaticNetwork& net = ges.Networks(w);
    if (net.NetTrait != t) continue;
    bool acts = false;
    for (int x = 1; x <= net.NumNetETs; ++x) acts = acts || net.NetETs(x) == e;
    if (!acts) continue;
    // Mixed radix with the last gene fastest, computed without the stored multipliers.
    int index = 0;
    for (int k = 1; k <= net.NumNetGenes; ++k) {
      const int g = net.NetGenes(k);
      index = index * class_count(ges.Genes(g).NumAlleles) + (cls[std::size_t(g)] - 1);
    }
    v += net.NetValues(index + 1);
  }
  return v;
}

double tpe_value(int t, const std::vector<int>& cls) {
  const GESystem& ges = ge_system();
  double v = 0.0;
  for (int e = 1; e <= ges.NumETs; ++e) v += double(ges.ETs(e).ETFreq) * trait_value(t, e, cls);
  return v;
}

double marker_value(const std::vector<int>& cls) {
  const GESystem& ges = ge_system();
  double v = 0.0;
  for (int g = 1; g <= ges.NumGenes; ++g)
    if (ges.Genes(g).MarkerType != 0) v += ges.Genes(g).MarkerValue(cls[std::size_t(g)]);
  return v;
}

// Value of trait t (0 = markers) in column e (NumETs + 1 = TPE).
double column_value(int t, int e, const std::vector<int>& cls) {
  if (t == 0) return marker_value(cls);
  return e == ge_system().NumETs + 1 ? tpe_value(t, cls) : trait_value(t, e, cls);
}

// Calls f for every multilocus genotype (classes of all genes).
void for_each_genotype(const std::function<void(const std::vector<int>&)>& f) {
  const GESystem& ges = ge_system();
  std::vector<int> cls(std::size_t(ges.NumGenes + 1), 1);
  while (true) {
    f(cls);
    int g = ges.NumGenes;
    while (g >= 1 && cls[std::size_t(g)] == class_count(ges.Genes(g).NumAlleles)) cls[std::size_t(g--)] = 1;
    if (g < 1) return;
    ++cls[std::size_t(g)];
  }
}

std::vector<int> classes_of(const Array3<std::int8_t>& table, int e) {
  const GESystem& ges = ge_system();
  std::vector<int> cls(std::size_t(ges.NumGenes + 1), 1);
  for (int g = 1; g <= ges.NumGenes; ++g)
    cls[std::size_t(g)] = genotype_class(table(e, g, 1), table(e, g, 2), ges.Genes(g).NumAlleles);
  return cls;
}

// A random system of up to 8 genes: an optional marker locus, additive genes and disjoint
// network groups (one network, or one network per environment type over the same genes).
SystemLayout random_system(Lcg& rng) {
  SystemLayout layout;
  const int num_ets = 1 + rng.below(3);
  for (int e = 0; e < num_ets; ++e) layout.freq.push_back(0.1f + float(rng.below(60)) / 100.0f);
  layout.num_traits = 1 + rng.below(2);
  const int num_genes = 6 + rng.below(3);
  layout.genes.resize(std::size_t(num_genes));
  if (rng.below(3) == 0) layout.genes[0].alleles = 3;
  int g = 1;
  if (rng.below(2) == 0) {  // a marker locus without trait slots
    GeneLayout& m = layout.genes[std::size_t(g - 1)];
    m.marker_type = 2;
    for (int c = 0; c < class_count(m.alleles); ++c) m.marker_values.push_back(rng.value());
    ++g;
  }
  while (g <= num_genes) {
    const int size = std::min(1 + rng.below(3), num_genes - g + 1);
    const int t = 1 + rng.below(layout.num_traits);
    std::vector<int> members;
    for (int k = 0; k < size; ++k) {
      layout.genes[std::size_t(g - 1)].slots = {t};
      members.push_back(g++);
    }
    if (size == 1) continue;  // additive
    if (num_ets > 1 && rng.below(3) == 0) {
      for (int e = 1; e <= num_ets; ++e) layout.networks.push_back({t, members, {e}, 0});
    } else {
      std::vector<int> ets;
      for (int e = 1; e <= num_ets; ++e)
        if (rng.below(2) == 0) ets.push_back(e);
      if (ets.empty()) ets.push_back(1 + rng.below(num_ets));
      layout.networks.push_back({t, members, ets, 0});
    }
  }
  build_system(layout);
  GESystem& ges = ge_system();
  for (int k = 1; k <= ges.NumGenes; ++k) {
    Gene& gene = ges.Genes(k);
    for (int s = 1; s <= gene.NumGeneTraits; ++s)
      for (int e = 1; e <= ges.NumETs; ++e)
        for (int c = 1; c <= class_count(gene.NumAlleles); ++c) gene.GenoValue(s, e, c) = rng.value();
  }
  for (int w = 1; w <= ges.NumNetworks; ++w)
    for (int c = 1; c <= ges.Networks(w).NumCombinations; ++c) ges.Networks(w).NetValues(c) = rng.value();
  return layout;
}

TEST(TargetGenotypes, AgreeWithBruteForceEnumerationOfEveryGenotype) {
  Lcg rng(20240611);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    random_system(rng);
    BRLIB_TARGETGENOTYPES();
    const GESystem& ges = ge_system();
    const int columns = ges.NumETs + 1;

    std::vector<std::vector<double>> best(std::size_t(ges.NumTraits + 1), std::vector<double>(std::size_t(columns + 1), -1e300));
    std::vector<std::vector<double>> worst(std::size_t(ges.NumTraits + 1), std::vector<double>(std::size_t(columns + 1), 1e300));
    for_each_genotype([&](const std::vector<int>& cls) {
      for (int t = 0; t <= ges.NumTraits; ++t)
        for (int e = 1; e <= columns; ++e) {
          const double v = column_value(t, e, cls);
          best[std::size_t(t)][std::size_t(e)] = std::max(best[std::size_t(t)][std::size_t(e)], v);
          worst[std::size_t(t)][std::size_t(e)] = std::min(worst[std::size_t(t)][std::size_t(e)], v);
        }
    });

    for (int e = 1; e <= columns; ++e) {
      const auto target = classes_of(ges.TargetGenotype, e);
      const auto anti = classes_of(ges.WorstGenotype, e);
      for (int t = 0; t <= ges.NumTraits; ++t) {
        SCOPED_TRACE("trait " + std::to_string(t) + " column " + std::to_string(e));
        EXPECT_NEAR(ges.BestValue(t, e), best[std::size_t(t)][std::size_t(e)], 1e-3);
        EXPECT_NEAR(ges.WorstValue(t, e), worst[std::size_t(t)][std::size_t(e)], 1e-3);
        // Every gene acts on one trait only, so one genotype reaches every trait's best.
        EXPECT_NEAR(column_value(t, e, target), best[std::size_t(t)][std::size_t(e)], 1e-3);
        EXPECT_NEAR(column_value(t, e, anti), worst[std::size_t(t)][std::size_t(e)], 1e-3);
      }
    }
    // Alleles of interest: the lower allele of the target pair.
    for (int g = 1; g <= ges.NumGenes; ++g) {
      const Gene& gene = ges.Genes(g);
      EXPECT_EQ(gene.AlleleOfInterest, std::min(ges.TargetGenotype(columns, g, 1), ges.TargetGenotype(columns, g, 2)));
      for (int s = 1; s <= gene.NumGeneTraits; ++s)
        for (int e = 1; e <= ges.NumETs; ++e)
          EXPECT_EQ(gene.ETAlleleOfInterest(s, e), std::min(ges.TargetGenotype(e, g, 1), ges.TargetGenotype(e, g, 2)));
    }

    // A second call gives identical tables.
    const std::vector<float> best_before(ges.BestValue.data(), ges.BestValue.data() + ges.BestValue.size());
    const std::vector<std::int8_t> target_before(ges.TargetGenotype.data(), ges.TargetGenotype.data() + ges.TargetGenotype.size());
    BRLIB_TARGETGENOTYPES();
    EXPECT_EQ(best_before, std::vector<float>(ges.BestValue.data(), ges.BestValue.data() + ges.BestValue.size()));
    EXPECT_EQ(target_before, std::vector<std::int8_t>(ges.TargetGenotype.data(), ges.TargetGenotype.data() + ges.TargetGenotype.size()));
  }
}

// One two-allele gene, one slot, one or two environment types.
struct TieCase {
  const char* name;
  std::vector<float> freq;
  std::vector<std::vector<float>> values;  // per environment type: AA, Aa, aa
  int column;                              // column checked (NumETs + 1 = TPE)
  std::pair<int, int> best, worst;
  float best_value, worst_value;
};

TEST(TargetGenotypes, TieRulesTakeTheLowestClass) {
  const std::vector<TieCase> cases = {
      {"first of equal maxima", {1.0f}, {{5, 3, 5}}, 1, {1, 1}, {1, 2}, 5, 3},
      {"all classes equal", {1.0f}, {{2, 2, 2}}, 1, {1, 1}, {1, 1}, 2, 2},
      {"TPE (2, 2, 1)", {0.5f, 0.5f}, {{2, 2, 1}, {2, 2, 1}}, 3, {1, 1}, {2, 2}, 2, 1},
      {"TPE weighted, not normalised", {0.3f, 0.6f}, {{0, 1, 2}, {4, 1, 0}}, 3, {1, 1}, {2, 2}, 2.4f, 0.6f},
  };
  for (const TieCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    SystemLayout layout;
    layout.freq = tc.freq;
    layout.genes = {GeneLayout{2, {1}}};
    build_system(layout);
    GESystem& ges = ge_system();
    for (int e = 1; e <= ges.NumETs; ++e)
      for (int c = 1; c <= 3; ++c) ges.Genes(1).GenoValue(1, e, c) = tc.values[std::size_t(e - 1)][std::size_t(c - 1)];
    BRLIB_TARGETGENOTYPES();
    EXPECT_EQ(ges.TargetGenotype(tc.column, 1, 1), tc.best.first);
    EXPECT_EQ(ges.TargetGenotype(tc.column, 1, 2), tc.best.second);
    EXPECT_EQ(ges.WorstGenotype(tc.column, 1, 1), tc.worst.first);
    EXPECT_EQ(ges.WorstGenotype(tc.column, 1, 2), tc.worst.second);
    EXPECT_FLOAT_EQ(ges.BestValue(1, tc.column), tc.best_value);
    EXPECT_FLOAT_EQ(ges.WorstValue(1, tc.column), tc.worst_value);
  }
}

TEST(TargetGenotypes, MarkerLocusAddsItsExtremesToEveryColumn) {
  SystemLayout layout;
  layout.freq = {0.25f, 0.5f};
  layout.genes = {GeneLayout{2, {}, 2, {0, 1, 1}}, GeneLayout{2, {}, 1, {3, -1, 2}}};
  build_system(layout);
  BRLIB_TARGETGENOTYPES();
  const GESystem& ges = ge_system();
  for (int e = 1; e <= 3; ++e) {
    EXPECT_FLOAT_EQ(ges.BestValue(0, e), 1 + 3);
    EXPECT_FLOAT_EQ(ges.WorstValue(0, e), 0 - 1);
    EXPECT_EQ(ges.TargetGenotype(e, 1, 1), 1);
    EXPECT_EQ(ges.TargetGenotype(e, 1, 2), 2);
    EXPECT_EQ(ges.WorstGenotype(e, 1, 1), 1);
    EXPECT_EQ(ges.WorstGenotype(e, 1, 2), 1);
    EXPECT_EQ(ges.WorstGenotype(e, 2, 1), 1);
    EXPECT_EQ(ges.WorstGenotype(e, 2, 2), 2);
  }
  EXPECT_EQ(ges.Genes(1).AlleleOfInterest, 1);
}

TEST(TargetGenotypes, MarkerLocusWithATraitSlotEndsWithTheSlotsPairs) {
  SystemLayout layout;
  layout.freq = {1.0f};
  layout.genes = {GeneLayout{2, {1}, 2, {0, 0, 5}}};
  build_system(layout);
  GESystem& ges = ge_system();
  ges.Genes(1).GenoValue(1, 1, 1) = 0;
  ges.Genes(1).GenoValue(1, 1, 2) = 7;
  ges.Genes(1).GenoValue(1, 1, 3) = 1;
  BRLIB_TARGETGENOTYPES();
  EXPECT_FLOAT_EQ(ges.BestValue(0, 1), 5);  // the marker value still counts
  EXPECT_EQ(ges.TargetGenotype(1, 1, 1), 1);  // but the slot's pair (1,2) wins
  EXPECT_EQ(ges.TargetGenotype(1, 1, 2), 2);
}

// Two biallelic genes of trait 1 in one network, in one environment type.
void build_two_gene_network() {
  SystemLayout layout;
  layout.freq = {1.0f};
  layout.genes = {GeneLayout{2, {1}}, GeneLayout{2, {1}}};
  layout.networks = {NetworkLayout{1, {1, 2}, {1}}};
  build_system(layout);
}

TEST(TargetGenotypes, NetworkCombinationsRunWithTheHigherGeneFastest) {
  build_two_gene_network();
  GESystem& ges = ge_system();
  // (pairs of gene 1, pairs of gene 2) of each best combination.
  const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> expected = {
      {{1, 1}, {1, 1}}, {{1, 1}, {1, 2}}, {{1, 1}, {2, 2}}, {{1, 2}, {1, 1}}, {{1, 2}, {1, 2}},
      {{1, 2}, {2, 2}}, {{2, 2}, {1, 1}}, {{2, 2}, {1, 2}}, {{2, 2}, {2, 2}}};
  for (int best = 1; best <= 9; ++best) {
    SCOPED_TRACE("best combination " + std::to_string(best));
    for (int c = 1; c <= 9; ++c) ges.Networks(1).NetValues(c) = c == best ? 10.0f : 1.0f;
    BRLIB_TARGETGENOTYPES();
    const auto& [g1, g2] = expected[std::size_t(best - 1)];
    EXPECT_EQ(ges.TargetGenotype(1, 1, 1), g1.first);
    EXPECT_EQ(ges.TargetGenotype(1, 1, 2), g1.second);
    EXPECT_EQ(ges.TargetGenotype(1, 2, 1), g2.first);
    EXPECT_EQ(ges.TargetGenotype(1, 2, 2), g2.second);
    EXPECT_FLOAT_EQ(ges.BestValue(1, 1), 10.0f);
    // Worst: the first of the equal minima is combination 1, or 2 when 1 is the best.
    const int worst = best == 1 ? 2 : 1;
    const auto& [w1, w2] = expected[std::size_t(worst - 1)];
    EXPECT_EQ(ges.WorstGenotype(1, 1, 1), w1.first);
    EXPECT_EQ(ges.WorstGenotype(1, 2, 2), w2.second);
  }
}

// A trait without genes has no additive genes, as the system's check takes it, whatever its
// count says: its network's group once walked the additive list that was never made.
TEST(TargetGenotypes, ATraitWithoutGenesAddsNoAdditiveGenesToItsNetwork) {
  build_two_gene_network();
  Trait& trait = ge_system().Traits(1);
  trait.NumTraitGenes = 0;
  trait.NumAdditiveGenes = 1;
  trait.AdditiveGenes.make(1, 0);
  trait.GeneTraitSlot.make(1, 0);
  for (int c = 1; c <= 9; ++c) ge_system().Networks(1).NetValues(c) = float(c);
  BRLIB_TARGETGENOTYPES();
  EXPECT_FLOAT_EQ(ge_system().BestValue(1, 1), 9.0f);
}

TEST(TargetGenotypes, NetworkCountsOnlyInTheEnvironmentTypesItLists) {
  SystemLayout layout;
  layout.freq = {0.5f, 0.5f};
  layout.genes = {GeneLayout{2, {1}}, GeneLayout{2, {1}}};
  layout.networks = {NetworkLayout{1, {1, 2}, {2}}};
  build_system(layout);
  GESystem& ges = ge_system();
  for (int c = 1; c <= 9; ++c) ges.Networks(1).NetValues(c) = float(c);
  BRLIB_TARGETGENOTYPES();
  EXPECT_FLOAT_EQ(ges.BestValue(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(ges.BestValue(1, 2), 9.0f);
  EXPECT_FLOAT_EQ(ges.WorstValue(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(ges.BestValue(1, 3), 4.5f);
  // In environment type 1 every combination is 0: combination 1, both genes (1,1).
  EXPECT_EQ(ges.TargetGenotype(1, 2, 2), 1);
  EXPECT_EQ(ges.TargetGenotype(2, 2, 2), 2);
}

TEST(TargetGenotypes, PluginSlotWritesNothingAndAddsNothing) {
  SystemLayout layout;
  layout.freq = {1.0f};
  layout.num_traits = 2;
  layout.genes = {GeneLayout{2, {1}}, GeneLayout{2, {2}}};
  build_system(layout);
  GESystem& ges = ge_system();
  ges.Genes(1).GenePlugin(1, 1) = 1;
  ges.Genes(1).GenoValue(1, 1, 3) = 50.0f;
  ges.Genes(2).GenoValue(1, 1, 2) = 4.0f;
  for (int e = 1; e <= 2; ++e) ges.TargetGenotype(e, 1, 1) = ges.TargetGenotype(e, 1, 2) = 2;
  ges.BestValue(1, 1) = 99.0f;
  BRLIB_TARGETGENOTYPES();
  EXPECT_EQ(ges.TargetGenotype(1, 1, 1), 2);
  EXPECT_EQ(ges.TargetGenotype(2, 1, 2), 2);
  EXPECT_FLOAT_EQ(ges.BestValue(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(ges.BestValue(2, 1), 4.0f);
}

TEST(TargetGenotypes, NoGenesGivesZeroTables) {
  SystemLayout layout;
  layout.freq = {0.5f, 0.5f};
  layout.num_traits = 2;
  build_system(layout);
  GESystem& ges = ge_system();
  ges.BestValue.fill(3.0f);
  ges.WorstValue.fill(-3.0f);
  BRLIB_TARGETGENOTYPES();
  for (int t = 0; t <= 2; ++t)
    for (int e = 1; e <= 3; ++e) {
      EXPECT_EQ(ges.BestValue(t, e), 0.0f);
      EXPECT_EQ(ges.WorstValue(t, e), 0.0f);
    }
}

TEST(TargetGenotypes, PairLeftAtZeroGivesAlleleOfInterestOne) {
  SystemLayout layout;
  layout.freq = {1.0f};
  layout.genes = {GeneLayout{2, {1}}};
  build_system(layout);
  GESystem& ges = ge_system();
  ges.Genes(1).GenePlugin(1, 1) = 1;  // nothing writes the gene's pairs
  ges.Genes(1).AlleleOfInterest = 2;
  BRLIB_TARGETGENOTYPES();
  EXPECT_EQ(ges.TargetGenotype(2, 1, 1), 0);
  EXPECT_EQ(ges.Genes(1).AlleleOfInterest, 1);
  EXPECT_EQ(ges.Genes(1).ETAlleleOfInterest(1, 1), 1);
}

// A network over the given genes, all of one trait, acting in environment type 1.
void network_system(const std::vector<int>& alleles) {
  SystemLayout layout;
  layout.freq = {1.0f};
  std::vector<int> genes;
  for (std::size_t k = 0; k < alleles.size(); ++k) {
    layout.genes.push_back(GeneLayout{alleles[k], {1}});
    genes.push_back(int(k) + 1);
  }
  layout.networks = {NetworkLayout{1, genes, {1}}};
  build_system(layout);
}

TEST(TargetGenotypes, NetworkGroupLimitIsSixtyThousandCombinations) {
  {
    SCOPED_TRACE("four 4-allele genes and one 3-allele gene: exactly 60000");
    network_system({4, 4, 4, 4, 3});
    GESystem& ges = ge_system();
    ASSERT_EQ(ges.Networks(1).NumCombinations, 60000);
    ges.Networks(1).NetValues(60000) = 8.0f;  // (4,4) at every 4-allele gene, (3,3) at the last
    ges.Networks(1).NetValues(17) = -2.0f;
    EXPECT_NO_THROW(BRLIB_TARGETGENOTYPES());
    EXPECT_FLOAT_EQ(ges.BestValue(1, 1), 8.0f);
    EXPECT_FLOAT_EQ(ges.WorstValue(1, 1), -2.0f);
    EXPECT_EQ(ges.TargetGenotype(1, 1, 1), 4);
    EXPECT_EQ(ges.TargetGenotype(1, 5, 2), 3);
  }
  {
    SCOPED_TRACE("ten 2-allele genes: 59049");
    network_system(std::vector<int>(10, 2));
    EXPECT_NO_THROW(BRLIB_TARGETGENOTYPES());
  }
  {
    SCOPED_TRACE("eleven 2-allele genes: refused");
    network_system(std::vector<int>(11, 2));
    try {
      BRLIB_TARGETGENOTYPES();
      FAIL() << "no error";
    } catch (const rt::Fatal& e) {
      EXPECT_STREQ(e.what(), "Epistatic network too big to calculate TG");
    }
  }
}

// Networks A {1,2} in environment type 1, B {2,3} in 2 and C {3,4} in 3, all of one trait: C's
// group meets genes 2 and 3 already taken by A's group. They are enumerated again, so every
// network index stays within its values.
TEST(TargetGenotypes, NetworkChainEnumeratesTheGenesAnEarlierGroupTook) {
  SystemLayout layout;
  layout.freq = {0.2f, 0.3f, 0.5f};
  for (int g = 0; g < 4; ++g) layout.genes.push_back(GeneLayout{2, {1}});
  layout.networks = {NetworkLayout{1, {1, 2}, {1}}, NetworkLayout{1, {2, 3}, {2}}, NetworkLayout{1, {3, 4}, {3}}};
  build_system(layout);
  GESystem& ges = ge_system();
  Lcg rng(7);
  for (int w = 1; w <= 3; ++w)
    for (int c = 1; c <= 9; ++c) ges.Networks(w).NetValues(c) = rng.value();
  ges.Networks(3).NetValues(6) = 20.0f;  // gene 3 Aa, gene 4 aa
  ges.Networks(3).NetValues(2) = -20.0f;  // gene 3 AA, gene 4 Aa
  ASSERT_NO_THROW(BRLIB_TARGETGENOTYPES());
  float max_a = -1e9f;
  for (int c = 1; c <= 9; ++c) max_a = std::max(max_a, ges.Networks(1).NetValues(c));
  EXPECT_FLOAT_EQ(ges.BestValue(1, 1), max_a);
  EXPECT_FLOAT_EQ(ges.BestValue(1, 3), 20.0f);
  EXPECT_FLOAT_EQ(ges.WorstValue(1, 3), -20.0f);
  EXPECT_EQ(ges.TargetGenotype(3, 3, 1), 1);
  EXPECT_EQ(ges.TargetGenotype(3, 3, 2), 2);
  EXPECT_EQ(ges.TargetGenotype(3, 4, 1), 2);
  EXPECT_EQ(ges.WorstGenotype(3, 4, 2), 2);
  EXPECT_EQ(ges.WorstGenotype(3, 3, 2), 1);
}

}  // namespace
