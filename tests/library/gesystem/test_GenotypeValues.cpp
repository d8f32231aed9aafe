// Genotypic values per environment type: the class and combination index, and the sums over
// additive genes, networks and plug-ins against an independent brute-force evaluator.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_GenotypeValues.h"
#include "GenotypeClass.h"
#include "Brlibm_SpecifyRandomEffects.h"
#include "GenotypeValuesTestSystem.h"
#include "runtime/Stop.h"

namespace {

using namespace brlib;
using namespace gvtest;

class GenotypeValues : public ::testing::Test {
protected:
  void SetUp() override { BRLIB_CLOSEDOWN(9); }
  void TearDown() override { BRLIB_CLOSEDOWN(9); }

private:
  StreamPathGuard path_;
};

// The value of individual i in column q, slot s: the listed values summed in the stated order
// (additive genes, then networks that act in the slot's environment type), each sum rounded.
float brute_force_value(const Population& pop, int i, int q, int s) {
  const GESystem& ges = ge_system();
  const int t = pop.Values.ValueTraits(q);
  const int e = pop.Values.EnvSlotET(i, s);
  const Trait& trait = ges.Traits(t);
  float v = 0.0f;
  if (ges.AlleleModel == 0 || ges.AlleleModel == 1) {
    for (int x = 1; x <= trait.NumAdditiveGenes; ++x) {
      const int g = trait.AdditiveGenes(x);
      const int a1 = pop.Genotype(i, g, 1), a2 = pop.Genotype(i, g, 2);
      const int c = ges.AlleleModel == 0 ? a1 + a2 - 1 : class_by_enumeration(a1, a2, ges.Genes(g).NumAlleles);
      v += ges.Genes(g).GenoValue(trait.GeneTraitSlot(x), e, c);
    }
  }
  for (int n = 1; n <= trait.NumTraitNetworks; ++n) {
    const EpistaticNetwork& net = ges.Networks(trait.TraitNetworks(n));
    bool acts = false;
    for (int x = 1; x <= net.NumNetETs; ++x) acts = acts || net.NetETs(x) == e;
    if (!acts) continue;
    std::vector<int> genes;
    for (int k = 1; k <= net.NumNetGenes; ++k) genes.push_back(net.NetGenes(k));
    v += net.NetValues(combination_by_radix(pop, i, genes));
  }
  return v;
}

void expect_brute_force(const Population& pop) {
  for (int i = 1; i <= pop.PopSize; ++i)
    for (int q = 1; q <= pop.Values.NumValueTraits; ++q)
      for (int s = 1; s <= pop.Values.NumEnvSlots; ++s)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(pop.Values.GValue(i, q, s)),
                  std::bit_cast<std::uint32_t>(brute_force_value(pop, i, q, s)))
            << "individual " << i << " column " << q << " slot " << s << ": "
            << pop.Values.GValue(i, q, s) << " vs " << brute_force_value(pop, i, q, s);
}

// Two-allele genes under AlleleModel 0; gene 3 pleiotropic (traits 1 and 2); trait 1 has a
// network acting in environment types 1 and 3 only, trait 2 one over all three; trait 3 is empty.
SystemLayout two_allele_system() {
  SystemLayout layout;
  layout.allele_model = 0;
  layout.et_freq = {0.2f, 0.5f, 0.3f};
  layout.num_traits = 3;
  layout.alleles = {2, 2, 2, 2, 2, 2};
  layout.slot_traits = {{1}, {1}, {1, 2}, {2}, {1}, {2}};
  layout.additive = {{}, {{1, 1}, {3, 1}, {2, 1}}, {{4, 1}, {3, 2}}};
  layout.networks = {{1, {2, 5}, {1, 3}}, {2, {6, 4, 3}, {1, 2, 3}}};
  return layout;
}

// Multi-allelic genes (one with a single allele) under AlleleModel 1, a pleiotropic gene and
// networks of two and three genes limited to some environment types.
SystemLayout multi_allele_system() {
  SystemLayout layout;
  layout.allele_model = 1;
  layout.et_freq = {0.25f, 0.25f, 0.4f, 0.1f};
  layout.num_traits = 2;
  layout.alleles = {3, 2, 5, 1, 4, 2, 3};
  layout.slot_traits = {{1}, {2, 1}, {1}, {2}, {2}, {1}, {1, 2}};
  layout.additive = {{}, {{1, 1}, {2, 2}, {3, 1}, {7, 1}}, {{2, 1}, {4, 1}, {7, 2}}};
  layout.networks = {{1, {5, 6}, {2, 4}}, {1, {1, 4, 6}, {1}}, {2, {3, 5, 7}, {1, 3, 4}}};
  return layout;
}

TEST(GenotypeClass, ClassesAndCounts) {
  struct Case { int a1, a2, n, cls; };
  const Case cases[] = {
      {1, 1, 2, 1}, {1, 2, 2, 2}, {2, 1, 2, 2}, {2, 2, 2, 3},
      {1, 1, 3, 1}, {1, 2, 3, 2}, {1, 3, 3, 3}, {2, 2, 3, 4}, {2, 3, 3, 5}, {3, 3, 3, 6}, {3, 2, 3, 5},
      {1, 1, 1, 1}, {50, 50, 50, 1275}, {49, 50, 50, 1274}, {2, 2, 50, 51},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(genotype_class(c.a1, c.a2, c.n), c.cls) << c.a1 << "," << c.a2 << " of " << c.n;
    EXPECT_EQ(genotype_class(c.a1, c.a2, c.n), class_by_enumeration(c.a1, c.a2, c.n));
    if (c.n <= 2) {
      EXPECT_EQ(genotype_class_two_alleles(c.a1, c.a2), c.cls);
    }
  }
  const int counts[] = {0, 1, 3, 6, 10, 15};
  for (int n = 0; n <= 5; ++n) EXPECT_EQ(class_count(n), counts[n]);
  EXPECT_EQ(class_count(50), 1275);
  const int offsets[] = {0, 0, 1, 3, 6, 10};
  for (int lo = 1; lo <= 6; ++lo) EXPECT_EQ(class_offset(lo), offsets[lo - 1]);
  EXPECT_EQ(class_offset(50), 1176);
  // Every pair of every allele count up to 50 against the enumeration.
  for (int n = 1; n <= 50; ++n)
    for (int a = 1; a <= n; ++a)
      for (int b = 1; b <= n; ++b) ASSERT_EQ(genotype_class(a, b, n), class_by_enumeration(a, b, n));
}

TEST_F(GenotypeValues, MatchesBruteForceOnRandomGenotypes) {
  for (const SystemLayout& layout : {two_allele_system(), multi_allele_system()}) {
    for (std::uint64_t seed : {11u, 12u, 13u}) {
      build_system(layout);
      Lcg rng(seed);
      fill_random_values(rng);
      Population pop;
      make_population(pop, 40, 5, {2, 1, int(layout.num_traits), 1}, rng);
      pop.Values.GValue.fill(99.0f);  // the whole table is overwritten
      BRLIB_GENOTYPEVALUES(pop, pop.Values);
      expect_brute_force(pop);
    }
  }
}

TEST_F(GenotypeValues, NetworkIndexAndEnvironmentTypes) {
  // Two two-allele genes: multipliers 3 and 1; Aa at the first and aa at the second is index 6.
  SystemLayout layout;
  layout.allele_model = 0;
  layout.et_freq = {0.3f, 0.3f, 0.4f};
  layout.alleles = {2, 2};
  layout.slot_traits = {{1}, {1}};
  layout.networks = {{1, {1, 2}, {1, 3}}};
  build_system(layout);
  EpistaticNetwork& net = ge_system().Networks(1);
  ASSERT_EQ(net.NetMultipliers(1), 3);
  ASSERT_EQ(net.NetMultipliers(2), 1);
  for (int r = 1; r <= 9; ++r) net.NetValues(r) = float(10 * r);

  Lcg rng(1);
  Population pop;
  make_population(pop, 3, 3, {1}, rng);
  const int alleles[3][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {1, 2, 2, 2}};  // AA AA, aa aa, Aa aa
  for (int i = 1; i <= 3; ++i) {
    for (int g = 1; g <= 2; ++g)
      for (int h = 1; h <= 2; ++h) pop.Genotype(i, g, h) = std::int8_t(alleles[i - 1][2 * (g - 1) + h - 1]);
    for (int s = 1; s <= 3; ++s) pop.Values.EnvSlotET(i, s) = s;
  }
  BRLIB_GENOTYPEVALUES(pop, pop.Values);
  const float expected_index[3] = {1, 9, 6};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(pop.Values.GValue(i, 1, 1), 10 * expected_index[i - 1]);
    EXPECT_EQ(pop.Values.GValue(i, 1, 2), 0.0f) << "the network does not act in type 2";
    EXPECT_EQ(pop.Values.GValue(i, 1, 3), 10 * expected_index[i - 1]);
  }
}

TEST_F(GenotypeValues, SwitchesThatChangeTheParts) {
  // AlleleModel other than 0 and 1: no additive part, networks still; EpistasisSwitch 0 or 2
  // never stops the networks here.
  struct Case { int allele_model, epistasis; };
  for (const Case c : {Case{2, 1}, Case{-1, 1}, Case{1, 0}, Case{1, 2}}) {
    SystemLayout layout = multi_allele_system();
    layout.allele_model = c.allele_model;
    layout.epistasis = c.epistasis;
    build_system(layout);
    Lcg rng(77);
    fill_random_values(rng);
    Population pop;
    make_population(pop, 25, 3, {1, 2}, rng);
    BRLIB_GENOTYPEVALUES(pop, pop.Values);
    expect_brute_force(pop);
    // The network part alone is what is left when the additive part is off.
    bool any_nonzero = false;
    for (float v : elements(pop.Values.GValue)) any_nonzero = any_nonzero || v != 0.0f;
    EXPECT_TRUE(any_nonzero);
  }
}

TEST_F(GenotypeValues, EmptyTraitsAndSlotsOfOneType) {
  build_system(two_allele_system());
  Lcg rng(5);
  fill_random_values(rng);
  Population pop;
  make_population(pop, 10, 4, {3, 1}, rng);
  for (int i = 1; i <= 10; ++i) {
    pop.Values.EnvSlotET(i, 2) = 3;
    pop.Values.EnvSlotET(i, 4) = 3;
  }
  pop.Values.GValue.fill(-4.0f);
  BRLIB_GENOTYPEVALUES(pop, pop.Values);
  for (int i = 1; i <= 10; ++i) {
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(pop.Values.GValue(i, 1, s), 0.0f) << "trait 3 has nothing";
    EXPECT_EQ(pop.Values.GValue(i, 2, 2), pop.Values.GValue(i, 2, 4));
  }

  // No value columns: the table is only zeroed.
  pop.Values.GValue.fill(3.0f);
  pop.Values.NumValueTraits = 0;
  BRLIB_GENOTYPEVALUES(pop, pop.Values);
  for (float v : elements(pop.Values.GValue)) EXPECT_EQ(v, 0.0f);
}

TEST_F(GenotypeValues, PluginsOfOtherTypesAndInactiveOnesAddNothing) {
  build_system(two_allele_system());
  GESystem& ges = ge_system();
  ges.NumPlugins = 3;
  ges.Plugins.make(1, 3);
  ges.Plugins(1).PluginType = 7;  // active, on trait 1, not the lookup: its output stays 0
  ges.Plugins(1).PluginTrait = 1;
  ges.Plugins(2).PluginType = 101;  // inactive lookup on trait 1
  ges.Plugins(2).PluginTrait = 1;
  ges.Plugins(2).PluginActive = 0;
  ges.Plugins(3).PluginType = 101;  // lookup on a trait not evaluated
  ges.Plugins(3).PluginTrait = 3;
  ges.Traits(1).NumTraitPlugins = 2;
  ges.Traits(1).TraitPlugins.make(1, 2);
  ges.Traits(1).TraitPlugins(1) = 1;
  ges.Traits(1).TraitPlugins(2) = 2;
  Lcg rng(9);
  fill_random_values(rng);
  Population pop;
  make_population(pop, 12, 3, {1, 2}, rng);
  BRLIB_GENOTYPEVALUES(pop, pop.Values);
  expect_brute_force(pop);
}

TEST_F(GenotypeValues, BrokenInvariantsStopInsteadOfReadingOutside) {
  struct Case {
    const char* what;
    void (*spoil)(Population&);
  };
  const Case cases[] = {
      {"allele 0", [](Population& p) { p.Genotype(3, 2, 1) = 0; }},
      {"allele above NumAlleles", [](Population& p) { p.Genotype(1, 5, 2) = 3; }},
      {"environment type 0", [](Population& p) { p.Values.EnvSlotET(2, 1) = 0; }},
      {"environment type above NumETs", [](Population& p) { p.Values.EnvSlotET(4, 2) = 4; }},
      {"trait above NumTraits", [](Population& p) { p.Values.ValueTraits(1) = 4; }},
      {"network table too short", [](Population&) { ge_system().Networks(1).NetValues.make(1, 2); }},
      {"too few slots in GValue", [](Population& p) { p.Values.NumEnvSlots = 3; }},
  };
  for (const Case& c : cases) {
    build_system(two_allele_system());
    Lcg rng(3);
    fill_random_values(rng);
    Population pop;
    make_population(pop, 6, 2, {1, 2}, rng);
    for (int i = 1; i <= 6; ++i) pop.Values.EnvSlotET(i, 1) = 1;  // every individual meets network 1
    c.spoil(pop);
    EXPECT_THROW(BRLIB_GENOTYPEVALUES(pop, pop.Values), rt::Fatal) << c.what;
  }
}

TEST_F(GenotypeValues, TwoAlleleTablesMatchBruteForceOnLongRandomSystems) {
  // Groups of sixteen with their environment types mixed, a last group padded, and a family of
  // one plant, on every path.
  for (num::StreamPath path : available_paths()) {
    ASSERT_TRUE(num::set_stream_path(path));
    for (int model : {0, 1})
      for (int size : {1, 16, 35}) {
        SCOPED_TRACE("path " + std::to_string(int(path)) + " model " + std::to_string(model) + " size " +
                     std::to_string(size));
        build_system(long_two_allele_system(model));
        Lcg rng(std::uint64_t(40 + model + size));
        fill_random_values(rng);
        Population pop;
        make_population(pop, size, 3, {1, 2, 3, 1}, rng);
        pop.Values.GValue.fill(99.0f);
        BRLIB_GENOTYPEVALUES(pop, pop.Values);
        expect_brute_force(pop);
      }
  }
}

TEST_F(GenotypeValues, KeptTablesFollowEveryChangeOfTheSystem) {
  // Each change below gives other values than the tables made before it: kept too long, they
  // would show.
  build_system(long_two_allele_system(0));
  Lcg rng(7);
  fill_random_values(rng);
  Population pop;
  make_population(pop, 20, 2, {1, 2}, rng);
  const auto evaluate = [&pop](const char* after) {
    SCOPED_TRACE(after);
    BRLIB_GENOTYPEVALUES(pop, pop.Values);
    expect_brute_force(pop);
  };
  evaluate("the first evaluation");

  // Two models of random effects.
  GESystem& ges = ge_system();
  ges.GESeed = 4242;
  for (int g = 1; g <= ges.NumGenes; ++g)
    for (std::int32_t& type : elements(ges.Genes(g).EffectType)) type = 3;
  BRLIB_SPECIFYRANDOMEFFECTS();
  evaluate("model 1");
  BRLIB_SPECIFYRANDOMEFFECTS();
  evaluate("model 2");

  // The system released and made again in the same shape with other values.
  build_system(long_two_allele_system(0));
  Lcg other(8);
  fill_random_values(other);
  evaluate("the system made again");

  // Values set in place, the change then declared.
  for (int g = 1; g <= ge_system().NumGenes; g += 7) ge_system().Genes(g).GenoValue(1, 2, 3) += 1.0f;
  ge_system_changed();
  evaluate("values set in place");
}

TEST_F(GenotypeValues, FaultInAGroupStopsAtItsIndividualAfterTheOnesBefore) {
  // Individual 21 lies in the second group of sixteen: individuals 1 to 20 get their values, the
  // fault stops the program at 21, and nothing after it is written.
  for (bool bad_slot : {false, true}) {
    build_system(long_two_allele_system(0));
    Lcg rng(5);
    fill_random_values(rng);
    Population pop;
    make_population(pop, 30, 2, {1}, rng);
    if (bad_slot)
      pop.Values.EnvSlotET(21, 2) = 4;
    else
      pop.Values.EnvSlotET(21, 2) = 1, pop.Genotype(21, 4150, 2) = 3;
    std::string message;
    try {
      BRLIB_GENOTYPEVALUES1(pop, pop.Values, 1, 1);
    } catch (const rt::Fatal& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(bad_slot ? "individual 21, slot 2" : "individual 21, gene 4150"), std::string::npos)
        << message;
    const Population& p = pop;
    for (int i = 1; i <= 30; ++i) {
      if (i <= 20) {
        for (int s = 1; s <= 2; ++s) ASSERT_EQ(p.Values.GValue(i, 1, s), brute_force_value(p, i, 1, s)) << i;
      } else if (i > 21) {
        ASSERT_EQ(p.Values.GValue(i, 1, 1), 0.0f) << i;
      }
    }
  }
}

}  // namespace
