// The propagation types: the draw order of each (against a hand-written sequence of the same
// calls from the same stream state), the genetics they must give in theory, and their stops.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Brlibm_Cross.h"
#include "Brlibm_Cross2Populations.h"
#include "Brlibm_CrossCommon.h"
#include "GenerationTestSystem.h"
#include "Propagation.h"
#include "Tallis_FindCrossParents.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

using namespace gentest;
using brlib::Population;
using tallis::PropagationType;

// Fills n values from 1..k with one RNUND call; the hand-written sequences use it so that they
// take from the stream what propagate_family takes.
std::vector<int> draw(int n, int k) {
  std::vector<int> v(std::size_t(n), 0);
  num::RNUND(n, k, v.data());
  return v;
}

// Flattens each plant's two parents into one list, plant by plant, so the parents of two
// populations can be compared in a single check.
std::vector<int> parents(const Population& p) {
  std::vector<int> out;
  for (int i = 1; i <= p.PopSize; ++i) out.insert(out.end(), {p.Parents(i, 1), p.Parents(i, 2)});
  return out;
}

class Propagation : public ::testing::Test {
protected:
  // kPrev plants form the previous family, kNew plants are made, kCrosses rows fill the cross
  // table, and kSingleCross single crosses feed "doublecross".
  static constexpr int kPrev = 4, kNew = 6, kCrosses = 3, kSingleCross = 5;

  void SetUp() override {
    load_genes(20, 0.2f);
    num::RNSET(4711);
    prev = random_population(kPrev);
    crossing_block = random_population(8);
    tallis::make_cross_parents_table(table, kCrosses);
    // Entries 1 + (3c + k) mod 8 stay in 1..8, the size of the crossing block; for example c = 1,
    // k = 1 gives 5.
    for (int c = 1; c <= kCrosses; ++c)
      for (int k = 1; k <= 6; ++k) table(c, k) = 1 + (c * 3 + k) % 8;
  }
  void TearDown() override { brlib::BRLIB_CLOSEDOWN(9); }

  tallis::CrossSources sources() const { return {crossing_block, kCrosses, table, kSingleCross}; }

  Population prev, crossing_block;
  tallis::CrossParentsTable table;
};

TEST_F(Propagation, EachTypeDrawsInItsFixedOrder) {
  using Hand = std::function<void(Population&)>;
  const auto column = [&](Population& p, int col, const std::vector<int>& v) {
    for (int j = 1; j <= p.PopSize; ++j) p.Parents(j, col) = v[std::size_t(j - 1)];
  };
  // A cross above 0 gives every plant that table row without any draw; a cross of 0 draws one row
  // per plant from 1..kCrosses, and that takes from the stream.
  const auto from_table = [&](Population& p, int col, int table_col, int cross) {
    const std::vector<int> k = cross > 0 ? std::vector<int>(std::size_t(p.PopSize), cross) : draw(p.PopSize, kCrosses);
    for (int j = 1; j <= p.PopSize; ++j) p.Parents(j, col) = table(k[std::size_t(j - 1)], table_col);
  };
  // The previous-family parent is drawn before the table parent; the order matters because both
  // draws come from the same stream.
  const auto two_population = [&](int table_col, int cross) -> Hand {
    return [&, table_col, cross](Population& e) {
      column(e, 1, draw(kNew, kPrev));
      from_table(e, 2, table_col, cross);
      brlib::BRLIB_CROSS2POPULATIONS(prev, crossing_block, e);
    };
  };
  // Builds kSingleCross single crosses from table columns 5 and 6 out of the crossing block, then
  // crosses previous plants with randomly drawn single crosses.
  const auto doublecross = [&](int cross) -> Hand {
    return [&, cross](Population& e) {
      Population w = make_population(kSingleCross);
      from_table(w, 1, 5, cross);
      from_table(w, 2, 6, cross);
      brlib::BRLIB_CROSS(crossing_block, w, 1);
      column(e, 1, draw(kNew, kPrev));
      column(e, 2, draw(kNew, kSingleCross));
      brlib::BRLIB_CROSS2POPULATIONS(prev, w, e);
    };
  };
  struct Case {
    const char* name;
    int cross;
    Hand hand;
  };
  const std::vector<Case> cases{
      {"clone", 2,
       [&](Population& e) {
         const std::vector<int> idx = draw(kNew, kPrev);
         for (int j = 1; j <= kNew; ++j)
           for (int h = 1; h <= 2; ++h)
             for (int g = 1; g <= 20; ++g) e.Genotype(j, g, h) = prev.Genotype(idx[std::size_t(j - 1)], g, h);
       }},
      {"random", 2, [&](Population& e) { brlib::BRLIB_CROSSCOMMON(prev, e, 1); }},
      {"self", 2, [&](Population& e) { brlib::BRLIB_CROSSCOMMON(prev, e, 2); }},
      {"noself", 2, [&](Population& e) { brlib::BRLIB_CROSSCOMMON(prev, e, 3); }},
      {"DH", 2,
       [&](Population& e) {
         // Passing the same index as both parents makes each doubled haploid come from a single
         // previous plant.
         const std::vector<int> idx = draw(kNew, kPrev);
         column(e, 1, idx);
         column(e, 2, idx);
         brlib::BRLIB_CROSS(prev, e, 2);
       }},
      {"backcross", 2, two_population(3, 2)},
      {"backcross", 0, two_population(3, 0)},
      {"topcross", 3, two_population(4, 3)},
      {"topcross", 0, two_population(4, 0)},
      {"doublecross", 1, doublecross(1)},
      {"doublecross", 0, doublecross(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cross " + std::to_string(c.cross));
    // Both runs start from stream state 99, so an equal state afterwards means equal draw counts,
    // and equal alleles and parents mean the same draw order.
    Population made = make_population(kNew), expected = make_population(kNew);
    num::RNSET(99);
    tallis::propagate_family(tallis::propagation_type(brlib::fit(c.name, 16)), prev, made, c.cross, sources());
    const int after = num::RNGET();
    num::RNSET(99);
    c.hand(expected);
    EXPECT_EQ(num::RNGET(), after);
    EXPECT_EQ(alleles(made), alleles(expected));
    if (std::string(c.name) != "clone") {
      EXPECT_EQ(parents(made), parents(expected));
    }
  }
}

// Genotype frequencies of biallelic unlinked genes: (homozygous 1, heterozygous, homozygous 2).
struct Frequencies {
  double hom1 = 0, het = 0, hom2 = 0;
};
// Sums the two allele codes at each gene, so 2 means both alleles are 1, 3 means heterozygous and
// anything else counts as hom2; dividing by plants times genes makes the three fractions add up to
// 1.
Frequencies frequencies(const Population& p) {
  Frequencies f;
  const int genes = p.Genotype.num_genes();
  for (int i = 1; i <= p.PopSize; ++i)
    for (int g = 1; g <= genes; ++g) {
      const int a = p.Genotype(i, g, 1) + p.Genotype(i, g, 2);
      (a == 2 ? f.hom1 : a == 3 ? f.het : f.hom2) += 1.0;
    }
  const double n = double(p.PopSize) * genes;
  f.hom1 /= n;
  f.het /= n;
  f.hom2 /= n;
  return f;
}

TEST_F(Propagation, TheoryOfEachType) {
  load_genes(50, 0.5f);
  num::RNSET(20261214);
  const tallis::CrossSources none{crossing_block, kCrosses, table, kSingleCross};

  // Fully heterozygous parents: one generation of selfing halves heterozygosity; doubled
  // haploids are homozygous with the alleles in equal parts.
  Population hets = make_population(100);
  for (int i = 1; i <= 100; ++i)
    for (int g = 1; g <= 50; ++g) {
      hets.Genotype(i, g, 1) = 1;
      hets.Genotype(i, g, 2) = 2;
    }
  Population selfs = make_population(2000);
  tallis::propagate_family(PropagationType::Self, hets, selfs, 1, none);
  // 2000 plants times 50 genes is 100000 genotypes, so a tolerance of 0.01 is wide enough for a
  // random pass.
  EXPECT_NEAR(frequencies(selfs).het, 0.5, 0.01);

  Population dh = make_population(2000);
  tallis::propagate_family(PropagationType::DH, hets, dh, 1, none);
  const Frequencies fd = frequencies(dh);
  // Doubled haploids cannot be heterozygous, so the fraction is checked exactly rather than within
  // a tolerance.
  EXPECT_EQ(fd.het, 0.0);
  EXPECT_NEAR(fd.hom1, 0.5, 0.01);

  // At every gene a random half of the plants AA, the other half aa: random mating gives
  // Hardy-Weinberg proportions 1/4, 1/2, 1/4.
  Population homs = make_population(100);
  std::vector<int> order(100);
  // A fresh RNPER permutation at each gene makes the first 50 plants in that order homozygous 1
  // and the rest homozygous 2, giving an allele frequency of exactly 0.5 with no link between
  // genes.
  for (int g = 1; g <= 50; ++g) {
    num::RNPER(100, order.data());
    for (int i = 1; i <= 100; ++i)
      homs.Genotype(order[std::size_t(i - 1)], g, 1) = homs.Genotype(order[std::size_t(i - 1)], g, 2) =
          std::int8_t(i <= 50 ? 1 : 2);
  }
  Population mated = make_population(2000);
  tallis::propagate_family(PropagationType::Random, homs, mated, 1, none);
  const Frequencies fr = frequencies(mated);
  EXPECT_NEAR(fr.hom1, 0.25, 0.01);
  EXPECT_NEAR(fr.het, 0.5, 0.01);
  EXPECT_NEAR(fr.hom2, 0.25, 0.01);

  // Clones are whole copies: every clone is one of the previous plants.
  Population clones = make_population(300);
  const Population parents = random_population(7);
  tallis::propagate_family(PropagationType::Clone, parents, clones, 1, none);
  std::vector<int> counts(7, 0);
  for (int j = 1; j <= 300; ++j) {
    int match = 0;
    // Searches for the first previous plant whose whole genotype matches clone j; a match of 0
    // means the clone copies none of them.
    for (int i = 1; i <= 7 && match == 0; ++i) {
      bool same = true;
      for (int h = 1; h <= 2; ++h)
        for (int g = 1; g <= 50; ++g) same = same && clones.Genotype(j, g, h) == parents.Genotype(i, g, h);
      if (same) match = i;
    }
    ASSERT_NE(match, 0) << "clone " << j << " is no previous plant";
    ++counts[std::size_t(match - 1)];
  }
  // 300 clones over 7 parents average about 43 each, so more than 20 for every parent checks that
  // the draws spread over all of them.
  for (int c : counts) EXPECT_GT(c, 20);
}

TEST_F(Propagation, UnknownTypesAndMissingCrossesStopWithAMessage) {
  // Returns the text of the rt::Fatal thrown by f, or "no stop" if f returns normally.
  const auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const rt::Fatal& e) {
      return std::string(e.what());
    }
    return std::string("no stop");
  };
  EXPECT_EQ(message([] { tallis::propagation_type(brlib::fit("singlecross", 16)); }),
            "Propagation Type 'singlecross' out of range!");
  // Type names are matched with their case, so "Clone" is refused.
  EXPECT_EQ(message([] { tallis::propagation_type(brlib::fit("Clone", 16)); }), "Propagation Type 'Clone' out of range!");
  EXPECT_EQ(tallis::propagation_type(brlib::fit("DH", 16)), PropagationType::DH);

  // The message goes to the run log as well.
  {
    testsupport::TempDir dir;
    // The stop message is also written to unit 40, ending in CRLF.
    rt::open(40, "run.err", rt::Status::Replace);
    EXPECT_THROW(tallis::propagation_type(brlib::fit("bogus", 16)), rt::Fatal);
    rt::close(40);
    EXPECT_EQ(dir.read("run.err"), "Propagation Type 'bogus' out of range!\r\n");
  }

  tallis::CrossParentsTable empty;
  tallis::make_cross_parents_table(empty, 0);
  Population made = make_population(kNew);
  // A cross of 0 forces these types to draw a table row, and with NumCrosses at 0 each one stops
  // instead.
  for (PropagationType type : {PropagationType::Backcross, PropagationType::Topcross, PropagationType::Doublecross})
    EXPECT_NE(message([&] {
                tallis::propagate_family(type, prev, made, 0, {crossing_block, 0, empty, kSingleCross});
              }).find("draws a cross, but NumCrosses is 0!"),
              std::string::npos);
}

}  // namespace
