// Random gene effects per model and the per-model update: the dominance rules and the cut to
// three decimals, which slots and networks draw, successive models drawing successive blocks of
// the effects stream, and the run stream left exactly where it stood.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Brlibm_SpecifyRandomEffects.h"
#include "Brlibm_UpdateGESystem.h"
#include "FileTables.h"
#include "ModelTestSystem.h"
#include "numerics/Random.h"

namespace {

using namespace modeltest;

// Truncates toward zero in double, through an int32, then divides in float. For example, 0.5625 ×
// 1000 = 562.5, which cuts to 562 and gives 0.562. The float nearest 0.7 is just below it, so it
// gives 699 and then 0.699.
float cut(float v) { return float(std::int32_t(std::trunc(double(v) * 1000.0))) / 1000.0f; }

// drawn holds the uniform draws per genotype class as they come from the stream. expected holds
// the class values that random_gene_values should leave in their place.
struct RuleCase {
  const char* name;
  int type;
  int alleles;
  std::vector<float> drawn;
  std::vector<float> expected;
};

TEST(RandomEffects, DominanceRulesAndCutToThreeDecimals) {
  // For the type 1 midpoint case, the low value is 0.3125 and the range is 0.5, so class 2 becomes
  // 0.5625, which cuts to 0.562. For type 2 the middle class is low + range × draw, so 0.25 + 0.5
  // × 0.25 = 0.375. With three alleles all six draws are kept, only cut.
  const std::vector<RuleCase> cases = {
      {"type 1: midpoint", 1, 2, {0.8125f, 0.1f, 0.3125f}, {0.812f, 0.562f, 0.312f}},
      {"type 2: drawn fraction", 2, 2, {0.25f, 0.5f, 0.75f}, {0.25f, 0.5f, 0.75f}},
      {"type 2: fraction from the lower homozygote", 2, 2, {0.75f, 0.25f, 0.25f}, {0.75f, 0.375f, 0.25f}},
      {"type 3: independent, outside the range", 3, 2, {0.5f, 0.9375f, 0.25f}, {0.5f, 0.937f, 0.25f}},
      {"other positive type behaves as 3", 7, 2, {0.5f, 0.9375f, 0.25f}, {0.5f, 0.937f, 0.25f}},
      {"three alleles, type 1: no midpoint", 1, 3, {0.1f, 0.9f, 0.2f, 0.8f, 0.3f, 0.75f},
       {0.1f, 0.899f, 0.2f, 0.8f, 0.3f, 0.75f}},
      {"float nearest 0.7 drops to 0.699", 3, 2, {0.7f, 0.7f, 0.7f}, {0.699f, 0.699f, 0.699f}},
  };
  for (const RuleCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    // The draws are copied because random_gene_values rewrites the vector in place.
    std::vector<float> v = rc.drawn;
    random_gene_values(rc.type, rc.alleles, v);
    ASSERT_EQ(v.size(), rc.expected.size());
    for (std::size_t c = 0; c < v.size(); ++c) EXPECT_EQ(v[c], rc.expected[c]) << "class " << c + 1;
  }
  EXPECT_EQ(cut_to_three_decimals(0.0f), 0.0f);
  // The library's cut truncates rather than rounds: 1.9999 gives 1.999, not 2.0.
  EXPECT_EQ(cut_to_three_decimals(1.9999f), 1.999f);
  EXPECT_EQ(cut_to_three_decimals(0.5625f), 0.562f);
}

// Genes: 1 two-allele, types 1 and 2 in the two environment types; 2 three-allele, type 1 in
// environment type 1 only; 3 type 3 in environment type 1, type -1 in 2; 4 and 5 in network 1
// (random) although their slots say type 1; 6 with a plug-in; network 2 with given values.
constexpr int kDrawsPerModel = 3 + 3 + 6 + 3 + 9;

void build_random_system(int ge_seed) {
  SystemLayout layout;
  layout.freq = {0.4f, 0.6f};
  layout.genes = {GeneLayout{2, {1}}, GeneLayout{3, {1}}, GeneLayout{2, {1}},
                GeneLayout{2, {1}}, GeneLayout{2, {1}}, GeneLayout{2, {1}}, GeneLayout{2, {1}}};
  layout.networks = {NetworkLayout{1, {4, 5}, {1, 2}, 1}, NetworkLayout{1, {7}, {1}, 0}};
  build_system(layout);
  GESystem& ges = ge_system();
  ges.GESeed = ge_seed;
  ges.RandomModelsSwitch = 1;
  // Returns a reference to slot 1's effect type, so that the assignments below set the table in
  // place.
  auto type = [&ges](int g, int e) -> std::int32_t& { return ges.Genes(g).EffectType(1, e); };
  type(1, 1) = 1;
  type(1, 2) = 2;
  type(2, 1) = 1;
  type(2, 2) = 0;
  type(3, 1) = 3;
  type(3, 2) = -1;
  for (int g = 4; g <= 7; ++g) type(g, 1) = type(g, 2) = 1;
  type(6, 2) = 2;
  type(7, 2) = 0;  // network 2 acts in environment type 1 only
  // The plug-in covers gene 6 in both environment types, so its effect types 1 and 2 cause no
  // draw.
  for (int e = 1; e <= 2; ++e) ges.Genes(6).GenePlugin(1, e) = 1;
  // Given values that no draw may touch.
  for (int c = 1; c <= 6; ++c) ges.Genes(2).GenoValue(1, 2, c) = 7.0f;
  for (int c = 1; c <= 3; ++c) {
    ges.Genes(3).GenoValue(1, 2, c) = 5.0f;
    ges.Genes(6).GenoValue(1, 1, c) = 6.0f;
  }
  for (int c = 1; c <= 3; ++c) ges.Networks(2).NetValues(c) = 2.0f;
}

// The values one model should hold, from its block of draws.
struct ModelValues {
  std::vector<float> g1e1, g1e2, g2e1, g3e1, net1;
};

// Mirrors the order of the draws in one block: u[0..2] for gene 1 in environment type 1, u[3..5]
// for gene 1 in environment type 2, u[6..11] for the six classes of gene 2, u[12..14] for gene 3,
// and u[15..23] for the nine network combinations scaled by 2. That gives 24 draws.
ModelValues expected_from(const float* u) {
  ModelValues m;
  auto two = [](const float* d, int type) {
    std::vector<float> v(d, d + 3);
    const double low = std::min(v[0], v[2]);
    const double range = std::fabs(double(v[0]) - double(v[2]));
    // The midpoint and the fraction are formed in double and narrowed to float before the cut, so
    // they match the library bit for bit. Type 3 keeps the drawn middle value.
    if (type == 1) v[1] = float(low + range * 0.5);
    if (type == 2) v[1] = float(low + range * double(v[1]));
    for (float& x : v) x = cut(x);
    return v;
  };
  m.g1e1 = two(u, 1);
  m.g1e2 = two(u + 3, 2);
  for (int c = 0; c < 6; ++c) m.g2e1.push_back(cut(u[6 + c]));
  m.g3e1 = two(u + 12, 3);
  for (int c = 0; c < 9; ++c) m.net1.push_back(cut(float(double(u[15 + c]) * 2.0)));
  return m;
}

ModelValues current_values() {
  const GESystem& ges = ge_system();
  ModelValues m;
  for (int c = 1; c <= 3; ++c) {
    m.g1e1.push_back(ges.Genes(1).GenoValue(1, 1, c));
    m.g1e2.push_back(ges.Genes(1).GenoValue(1, 2, c));
    m.g3e1.push_back(ges.Genes(3).GenoValue(1, 1, c));
  }
  for (int c = 1; c <= 6; ++c) m.g2e1.push_back(ges.Genes(2).GenoValue(1, 1, c));
  for (int c = 1; c <= 9; ++c) m.net1.push_back(ges.Networks(1).NetValues(c));
  return m;
}

void expect_same(const ModelValues& a, const ModelValues& b) {
  EXPECT_EQ(a.g1e1, b.g1e1);
  EXPECT_EQ(a.g1e2, b.g1e2);
  EXPECT_EQ(a.g2e1, b.g2e1);
  EXPECT_EQ(a.g3e1, b.g3e1);
  EXPECT_EQ(a.net1, b.net1);
}

void expect_untouched() {
  const GESystem& ges = ge_system();
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(ges.Genes(2).GenoValue(1, 2, c), 7.0f);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(ges.Genes(3).GenoValue(1, 2, c), 5.0f);
    EXPECT_EQ(ges.Genes(6).GenoValue(1, 1, c), 6.0f);
    EXPECT_EQ(ges.Genes(6).GenoValue(1, 2, c), 0.0f);
    EXPECT_EQ(ges.Genes(4).GenoValue(1, 1, c), 0.0f);
    EXPECT_EQ(ges.Networks(2).NetValues(c), 2.0f);
  }
}

// RNSET(seed) followed by RNUN gives the three blocks that the effects stream should yield for
// GESeed. Reseeding the run stream with 99 shows that the effects come from their own stream.
// Model k should hold block k − 1.
TEST(RandomEffects, ModelsDrawSuccessiveBlocksOfTheEffectsStream) {
  const int seed = 2718281;
  std::vector<float> stream(3 * kDrawsPerModel);
  num::RNSET(seed);
  num::RNUN(int(stream.size()), stream.data());

  build_random_system(seed);
  num::RNSET(99);
  for (int model = 1; model <= 3; ++model) {
    SCOPED_TRACE("model " + std::to_string(model));
    BRLIB_SPECIFYRANDOMEFFECTS();
    expect_same(current_values(), expected_from(stream.data() + (model - 1) * kDrawsPerModel));
    expect_untouched();
  }
  // Network values lie in [0, NumNetGenes) with three decimals.
  for (float v : current_values().net1) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 2.0f);
  }

  // Releasing and rebuilding the system restarts at model 1.
  build_random_system(seed);
  // Rebuilding resets EffectsSeed to 0, so the next model draws the first block again.
  EXPECT_EQ(file_tables().EffectsSeed, 0);
  BRLIB_SPECIFYRANDOMEFFECTS();
  expect_same(current_values(), expected_from(stream.data()));
}

// The four draws from 123457 are taken once without interruption and once with two updates in
// between. Equal results mean the updates left the run stream where it stood.
TEST(RandomEffects, RunStreamContinuesAsIfNothingHadBeenDrawn) {
  num::RNSET(123457);
  float without[4];
  num::RNUN(2, without);
  num::RNUN(2, without + 2);

  build_random_system(555);
  num::RNSET(123457);
  float with[4];
  num::RNUN(2, with);
  BRLIB_UPDATEGESYSTEM();  // effects, target genotypes and TPE lists in between
  BRLIB_UPDATEGESYSTEM();
  num::RNUN(2, with + 2);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(with[k], without[k]) << "draw " << k + 1;
}

TEST(RandomEffects, UpdateWithRandomModelsDerivesTargetsFromTheNewEffects) {
  build_random_system(31337);
  BRLIB_UPDATEGESYSTEM();
  const GESystem& ges = ge_system();
  const ModelValues m = current_values();
  // Gene 1 is additive: its best in environment type 1 is the largest drawn class value.
  const float best1 = *std::max_element(m.g1e1.begin(), m.g1e1.end());
  const float best2 = *std::max_element(m.g2e1.begin(), m.g2e1.end());
  const float best3 = *std::max_element(m.g3e1.begin(), m.g3e1.end());
  const float best_net = *std::max_element(m.net1.begin(), m.net1.end());
  // Genes 6 (plug-in) and 7 (network 2, values 2 in environment type 1) add 0 and 2.
  const float expected = float(float(float(float(best1 + best2) + best3) + best_net) + 2.0f);
  EXPECT_NEAR(ges.BestValue(1, 1), expected, 1e-5);
}

TEST(RandomEffects, UpdateRebuildsTheTPEListsFromTheModelsEffects) {
  SystemLayout layout;
  layout.freq = {0.4f, 0.6f};
  layout.genes = {GeneLayout{2, {1}}, GeneLayout{2, {1}}};
  build_system(layout);
  GESystem& ges = ge_system();
  ges.GESeed = 97;
  ges.RandomModelsSwitch = 1;
  for (int g = 1; g <= 2; ++g)
    for (int e = 1; e <= 2; ++e) ges.Genes(g).EffectType(1, e) = 3;
  // The model is updated twice to show that the TPE lists are rebuilt and not appended to: the
  // count stays at 2. Each entity value is the frequency-weighted class value, for example 0.4 ×
  // v(ET 1) + 0.6 × v(ET 2).
  for (int model = 1; model <= 2; ++model) {
    BRLIB_UPDATEGESYSTEM();
    ASSERT_EQ(ges.Traits(1).NumTPEEntities, 2);
    for (int g = 1; g <= 2; ++g) {
      const TPEEntity& entity = ges.Traits(1).TPEEntities(g);
      EXPECT_EQ(entity.EntityIndex, g);
      for (int c = 1; c <= 3; ++c) {
        const Gene& gene = ges.Genes(g);
        const double tpe = 0.4f * double(gene.GenoValue(1, 1, c)) + 0.6f * double(gene.GenoValue(1, 2, c));
        EXPECT_NEAR(entity.TPEValues(c), tpe, 1e-6) << "model " << model << " gene " << g << " class " << c;
      }
    }
  }
}

TEST(RandomEffects, UpdateWithNeitherSwitchChangesNothingAndDrawsNothing) {
  build_random_system(4711);
  GESystem& ges = ge_system();
  ges.RandomModelsSwitch = 0;
  ges.PluginSwitch = 0;
  ges.BestValue.fill(1.5f);
  num::RNSET(8080);
  BRLIB_UPDATEGESYSTEM();
  // An unchanged RNGET shows that the update neither drew from nor reseeded the run stream.
  // BestValue keeping 1.5 shows that no targets were derived.
  EXPECT_EQ(num::RNGET(), 8080);
  EXPECT_EQ(file_tables().EffectsSeed, 0);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(ges.Genes(1).GenoValue(1, 1, c), 0.0f);
  EXPECT_EQ(ges.BestValue(1, 1), 1.5f);
  EXPECT_EQ(ges.Traits(1).NumTPEEntities, 0);
}

}  // namespace
