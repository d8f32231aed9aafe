// The generation advance: which families come out of pedigree, bulk and superbulk, in which
// order, with which cross numbers and pedigree strings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GenerationAdvance.h"
#include "GenerationTestSystem.h"

namespace {

using namespace gentest;
using tallis::CrossNumberArray;
using tallis::Families;
using tallis::PedigreeArray;
using tallis::PedigreeString;

// Bundles the three arrays advance_generation takes together; entry f of crosses and of pedigrees
// belongs to family f of families.
struct Generation {
  Families families;
  CrossNumberArray crosses;
  PedigreeArray pedigrees;
};

// Families of the given sizes; plant j of family f has parents (f, j); cross numbers 10 f;
// pedigree strings "C" followed by the family number.
Generation generation(const std::vector<int>& sizes) {
  Generation g;
  g.families.clear(1);
  const int nf = int(sizes.size());
  g.crosses.make(1, nf);
  g.pedigrees.make(1, nf);
  for (int f = 1; f <= nf; ++f) {
    brlib::Population p;
    p.PopSize = sizes[std::size_t(f - 1)];
    // Only families with plants get their records initialised; a size-0 family is appended as it
    // stands, so the tests can check that an empty family yields no plants.
    if (p.PopSize > 0) {
      brlib::BRLIB_INITIALISE(1, p);
      for (int j = 1; j <= p.PopSize; ++j) {
        // Parents record where each plant came from, so the origin is readable after the advance:
        // plant 2 of family 3 carries (3, 2).
        p.Parents(j, 1) = f;
        p.Parents(j, 2) = j;
      }
    }
    g.families.append(p);
    g.crosses(f) = 10 * f;
    // Family 1 gets the same string that the tests pass as the base to advance_generation; every
    // other family gets "C", four spaces and its number, e.g. "C    3".
    g.pedigrees(f) = PedigreeString(f == 1 ? "C00000" : "C    " + std::to_string(f));
  }
  return g;
}

std::vector<std::string> strings(const PedigreeArray& p) {
  std::vector<std::string> out;
  for (const PedigreeString& s : p) {
    // Each stored pedigree string is 80 characters wide; trim_right drops the padding so the tests
    // compare only the visible text.
    EXPECT_EQ(s.view().size(), 80u);
    out.emplace_back(brlib::trim_right(s.view()));
  }
  return out;
}

std::vector<int> values(const CrossNumberArray& a) { return std::vector<int>(a.begin(), a.end()); }

class Advance : public ::testing::Test {
protected:
  void SetUp() override { load_genes(1); }
  void TearDown() override { brlib::BRLIB_CLOSEDOWN(9); }
};

TEST_F(Advance, PedigreeMakesAFamilyOfEveryPlantInOrder) {
  Generation g = generation({2, 0, 3});
  // Sizes {2, 0, 3} give one family per plant, 2 + 0 + 3 = 5 in all, each of size 1 and in source
  // order, each with the cross number of its source family.
  tallis::advance_generation(brlib::fit("pedigree", 16), g.families, g.crosses, g.pedigrees, true, "C00000");
  ASSERT_EQ(g.families.count(), 5);
  std::vector<std::pair<int, int>> origin;
  for (int f = 1; f <= 5; ++f) {
    EXPECT_EQ(g.families.PopSize(f), 1);
    origin.emplace_back(g.families.Parents(f, 1, 1), g.families.Parents(f, 1, 2));
  }
  EXPECT_EQ(origin, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {3, 1}, {3, 2}, {3, 3}}));
  EXPECT_EQ(values(g.crosses), (std::vector<int>{10, 10, 30, 30, 30}));
  // The plant's index is appended after "-" in a field of width 5, e.g. plant 1 of "C00000" gives
  // "C00000-    1".
  EXPECT_EQ(strings(g.pedigrees), (std::vector<std::string>{"C00000-    1", "C00000-    2", "C    3-    1",
                                                            "C    3-    2", "C    3-    3"}));
}

TEST_F(Advance, BulkKeepsFamiliesAndAppendsTheirSizes) {
  Generation g = generation({12, 0});
  const Families before = g.families;
  tallis::advance_generation(brlib::fit("bulk", 16), g.families, g.crosses, g.pedigrees, true, "C00000");
  // Bulk leaves the families as they were; only each pedigree string gains "-0" and the family
  // size right-aligned in four places, so 12 gives "  12" and 0 gives "   0".
  EXPECT_EQ(g.families, before);
  EXPECT_EQ(values(g.crosses), (std::vector<int>{10, 20}));
  EXPECT_EQ(strings(g.pedigrees), (std::vector<std::string>{"C00000-0  12", "C    2-0   0"}));

  // Without the selection history nothing at all changes.
  tallis::advance_generation(brlib::fit("bulk", 16), g.families, g.crosses, g.pedigrees, false, "C00000");
  // With the history flag false, the strings from the first advance stay as they are and gain no
  // second suffix.
  EXPECT_EQ(strings(g.pedigrees), (std::vector<std::string>{"C00000-0  12", "C    2-0   0"}));
}

TEST_F(Advance, SuperbulkPoolsEveryPlantOrGivesNoFamily) {
  Generation g = generation({2, 0, 3});
  // Superbulk pools every plant of every family into one family of 2 + 0 + 3 = 5 plants; its cross
  // number is 0, and its pedigree is the base string passed in.
  tallis::advance_generation(brlib::fit("superbulk", 16), g.families, g.crosses, g.pedigrees, true, "P00000");
  ASSERT_EQ(g.families.count(), 1);
  EXPECT_EQ(g.families.PopSize(1), 5);
  // Family 1 gives pooled plants 1 and 2 and family 2 gives none, so plant 3 is the first plant of
  // family 3.
  EXPECT_EQ(g.families.Parents(1, 3, 1), 3);
  EXPECT_EQ(values(g.crosses), (std::vector<int>{0}));
  EXPECT_EQ(strings(g.pedigrees), (std::vector<std::string>{"P00000"}));

  // With only empty families, superbulk leaves no family, and the cross and pedigree arrays are
  // emptied with it.
  Generation empty = generation({0, 0});
  tallis::advance_generation(brlib::fit("superbulk", 16), empty.families, empty.crosses, empty.pedigrees, true,
                             "C00000");
  EXPECT_EQ(empty.families.count(), 0);
  EXPECT_EQ(empty.crosses.size(), 0u);
  EXPECT_EQ(empty.pedigrees.size(), 0u);
}

TEST_F(Advance, WithoutHistoryPedigreesAreNotTouched) {
  Generation g = generation({2, 1});
  PedigreeArray untouched;
  // Seven entries do not match the three families; the size check shows that without history the
  // pedigree array is not resized.
  untouched.make(1, 7);
  tallis::advance_generation(brlib::fit("pedigree", 16), g.families, g.crosses, untouched, false, "C00000");
  EXPECT_EQ(g.families.count(), 3);
  EXPECT_EQ(untouched.size(), 7u);
  tallis::advance_generation(brlib::fit("superbulk", 16), g.families, g.crosses, untouched, false, "C00000");
  EXPECT_EQ(untouched.size(), 7u);

  // An advance the reader would refuse leaves everything as it was.
  Generation h = generation({2});
  // Mode names are matched with their case, so "Bulk" is refused and the pedigree string keeps its
  // starting value.
  tallis::advance_generation(brlib::fit("Bulk", 16), h.families, h.crosses, h.pedigrees, true, "C00000");
  EXPECT_EQ(strings(h.pedigrees), (std::vector<std::string>{"C00000"}));
}

}  // namespace
