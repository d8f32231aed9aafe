// Meiosis on every stream path against the plain rule drawn one uniform at a time, on random
// systems whose recombination frequencies sit on and next to the uniforms the cross will draw.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_Cross2Populations.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace brlib {
namespace {

std::vector<num::StreamPath> available_paths() {
  std::vector<num::StreamPath> paths;
  for (auto p : {num::StreamPath::Portable, num::StreamPath::Avx2, num::StreamPath::Avx512})
    if (num::stream_path_available(p)) paths.push_back(p);
  return paths;
}

// A private generator for the systems, so that building them leaves the process stream alone.
struct SystemRandom {
  std::uint32_t s;
  float uniform() { return num::detail::to_uniform(s = num::detail::advance(s)); }
  int below(int k) { return int(float(k) * uniform()) % k; }
};

Population made(int size) {
  Population p;
  p.PopSize = size;
  BRLIB_INITIALISE(1, p);
  return p;
}

class Meiosis : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = num::stream_path();
    BRLIB_CLOSEDOWN(9);
  }
  void TearDown() override {
    num::set_stream_path(saved_);
    BRLIB_CLOSEDOWN(9);
  }

  // n genes whose frequencies are: the uniforms that the stream will give from `seed` at the
  // same gene (and the floats next to them), the ends 0, 0.5 and 1, NaN, and random values.
  static void load_random_system(int n, std::int32_t seed, SystemRandom& rnd) {
    GESystem& ge = ge_system();
    ge.NumGenes = n;
    ge.Genes.make(1, n);
    std::uint32_t s = std::uint32_t(seed);
    for (int g = 1; g <= n; ++g) {
      s = num::detail::advance(s);
      const float u = num::detail::to_uniform(s);
      float r;
      switch (rnd.below(9)) {
        case 0: r = u; break;
        case 1: r = std::nextafter(u, 0.0f); break;
        case 2: r = std::nextafter(u, 1.0f); break;
        case 3: r = 0.0f; break;
        case 4: r = 0.5f; break;
        case 5: r = rnd.below(50) == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0f; break;
        default: r = 0.5f * rnd.uniform();
      }
      ge.Genes(g).RecombFreq = r;
    }
  }

  static Population random_parents(int size, int n, SystemRandom& rnd) {
    Population p = made(size);
    for (int i = 1; i <= size; ++i)
      for (int h = 1; h <= 2; ++h)
        for (int g = 1; g <= n; ++g) p.Genotype(i, g, h) = std::int8_t(1 + rnd.below(4));
    return p;
  }

  // The gamete of `source`'s individual `parent` by the plain rule, one uniform at a time.
  static std::vector<std::int8_t> plain_gamete(const Population& source, int parent) {
    const GESystem& ge = ge_system();
    std::vector<std::int8_t> out;
    int phase = 0;
    for (int g = 1; g <= ge.NumGenes; ++g) {
      if (num::rnun1() < ge.Genes(g).RecombFreq) phase = 1 - phase;
      out.push_back(source.Genotype(parent, g, 1 + phase));
    }
    return out;
  }

  static std::vector<std::int8_t> homologue(const Population& p, int i, int h) {
    const auto v = p.Genotype.homologue(i, h);
    return {v.data(), v.data() + v.size()};
  }

private:
  num::StreamPath saved_ = num::StreamPath::Portable;
};

TEST_F(Meiosis, EveryPathCrossesAsThePlainRuleOnRandomSystems) {
  SystemRandom rnd{271828};
  for (int n : {1, 7, 31, 32, 33, 64, 95, 97, 300, 1029}) {
    const std::int32_t seed = 1 + rnd.below(2147483000);
    load_random_system(n, seed, rnd);
    Population first = random_parents(5, n, rnd);
    Population second = random_parents(3, n, rnd);
    Population progeny = made(7);
    for (int i = 1; i <= 7; ++i) {
      progeny.Parents(i, 1) = 1 + rnd.below(5);
      progeny.Parents(i, 2) = 1 + rnd.below(3);
    }

    // The plain rule: for each progeny the first parent's gamete, then the second's.
    num::RNSET(seed);
    std::vector<std::vector<std::int8_t>> two_parents, two_populations, haploids;
    for (int i = 1; i <= 7; ++i) {
      two_parents.push_back(plain_gamete(first, progeny.Parents(i, 1)));
      two_parents.push_back(plain_gamete(first, progeny.Parents(i, 2)));
    }
    const std::int32_t after_two = num::RNGET();
    num::RNSET(seed);
    for (int i = 1; i <= 7; ++i) {
      two_populations.push_back(plain_gamete(first, progeny.Parents(i, 1)));
      two_populations.push_back(plain_gamete(second, progeny.Parents(i, 2)));
    }
    num::RNSET(seed);
    for (int i = 1; i <= 7; ++i) haploids.push_back(plain_gamete(first, progeny.Parents(i, 1)));
    const std::int32_t after_one = num::RNGET();

    // Each cross on each path against its plain gametes (gamete k of progeny i on homologue h).
    auto expect_gametes = [&](const char* cross, const std::vector<std::vector<std::int8_t>>& plain,
                              int per_progeny, std::int32_t after) {
      EXPECT_EQ(num::RNGET(), after) << cross;
      for (int i = 1; i <= 7; ++i)
        for (int h = 1; h <= 2; ++h)
          ASSERT_EQ(homologue(progeny, i, h), plain[std::size_t(per_progeny * (i - 1) + (h - 1) % per_progeny)])
              << cross << " path " << int(num::stream_path()) << " genes " << n << " progeny " << i
              << " homologue " << h;
    };
    for (num::StreamPath path : available_paths()) {
      ASSERT_TRUE(num::set_stream_path(path));
      num::RNSET(seed);
      BRLIB_CROSS(first, progeny, 1);
      expect_gametes("mode 1", two_parents, 2, after_two);
      num::RNSET(seed);
      BRLIB_CROSS2POPULATIONS(first, second, progeny);
      expect_gametes("two populations", two_populations, 2, after_two);
      num::RNSET(seed);
      BRLIB_CROSS(first, progeny, 2);
      expect_gametes("doubled haploids", haploids, 1, after_one);
    }
  }
}

TEST_F(Meiosis, ChangedFrequenciesTakeEffectAtTheNextCross) {
  // The thresholds are kept between crosses; a frequency set between two crosses counts once the
  // change is declared.
  GESystem& ge = ge_system();
  ge.NumGenes = 40;
  ge.Genes.make(1, 40);
  for (int g = 1; g <= 40; ++g) ge.Genes(g).RecombFreq = 0.0f;
  SystemRandom rnd{5};
  Population parents = random_parents(1, 40, rnd);
  Population progeny = made(1);
  progeny.Parents(1, 1) = progeny.Parents(1, 2) = 1;
  num::RNSET(9);
  BRLIB_CROSS(parents, progeny, 2);
  EXPECT_EQ(homologue(progeny, 1, 1), homologue(parents, 1, 1));
  for (int g = 1; g <= 40; ++g) ge.Genes(g).RecombFreq = 1.0f;  // a flip at every gene
  ge_system_changed();
  BRLIB_CROSS(parents, progeny, 2);
  for (int g = 1; g <= 40; ++g) EXPECT_EQ(progeny.Genotype(1, g, 1), parents.Genotype(1, g, 1 + g % 2)) << g;
  // A system released and made again in the same shape counts with its own frequencies.
  BRLIB_CLOSEDOWN(9);
  ge.NumGenes = 40;
  ge.Genes.make(1, 40);
  for (int g = 1; g <= 40; ++g) ge.Genes(g).RecombFreq = 0.0f;
  BRLIB_CROSS(parents, progeny, 2);
  EXPECT_EQ(homologue(progeny, 1, 1), homologue(parents, 1, 1));
}

TEST_F(Meiosis, RefilledProgenyKeepsItsStorageAndReadsAsNew) {
  GESystem& ge = ge_system();
  ge.NumGenes = 50;
  ge.Genes.make(1, 50);
  for (int g = 1; g <= 50; ++g) ge.Genes(g).RecombFreq = 0.3f;
  SystemRandom rnd{77};
  const Population parents = random_parents(4, 50, rnd);
  auto set_parents = [&](Population& p) {
    for (int i = 1; i <= p.PopSize; ++i) {
      p.Parents(i, 1) = 1 + i % 4;
      p.Parents(i, 2) = 1 + (i + 1) % 4;
    }
  };
  auto all = [](const Population& p) {
    std::vector<std::int8_t> out;
    for (int i = 1; i <= p.Genotype.pop_size(); ++i)
      for (int h = 1; h <= 2; ++h)
        for (int g = 1; g <= p.Genotype.num_genes(); ++g) out.push_back(p.Genotype(i, g, h));
    return out;
  };

  Population progeny = made(20);
  set_parents(progeny);
  num::RNSET(11);
  BRLIB_CROSS(parents, progeny, 1);
  const std::int8_t* storage = progeny.Genotype.homologue(1, 1).data();

  // Made again: the same storage, and every allele and parent reads 0 as in a new record.
  BRLIB_INITIALISE(1, progeny);
  const Population copy = progeny;
  EXPECT_EQ(all(copy), std::vector<std::int8_t>(20 * 2 * 50, 0));
  EXPECT_EQ(copy.Parents(20, 2), 0);
  set_parents(progeny);
  num::RNSET(12);
  BRLIB_CROSS(parents, progeny, 1);
  EXPECT_EQ(progeny.Genotype.homologue(1, 1).data(), storage);
  Population fresh = made(20);
  set_parents(fresh);
  num::RNSET(12);
  BRLIB_CROSS(parents, fresh, 1);
  EXPECT_EQ(all(progeny), all(fresh));

  // A cross of fewer progeny than the table holds leaves the others at 0.
  BRLIB_INITIALISE(1, progeny);
  progeny.PopSize = 15;
  set_parents(progeny);
  num::RNSET(12);
  BRLIB_CROSS(parents, progeny, 2);
  EXPECT_EQ(progeny.Genotype.homologue(1, 1).data(), storage);
  for (int i = 16; i <= 20; ++i)
    for (int g = 1; g <= 50; ++g) ASSERT_EQ(progeny.Genotype(i, g, 1) | progeny.Genotype(i, g, 2), 0) << i;

  // Far fewer individuals give the memory back; more take new storage; both read 0.
  for (int size : {4, 60}) {
    progeny.PopSize = size;
    BRLIB_INITIALISE(1, progeny);
    EXPECT_EQ(all(progeny), std::vector<std::int8_t>(std::size_t(size) * 2 * 50, 0)) << size;
  }
}

}  // namespace
}  // namespace brlib
