// Composite kinds 3 to 5 in the plant values: each index gets its component columns from the
// value tables and writes its own column of both.

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <vector>

#include "BreedingTestSystem.h"
#include "Tallis_FindGPValues.h"
#include "Tallis_MASIndex1.h"
#include "Tallis_OptimumIndex.h"
#include "numerics/Errors.h"
#include "numerics/Random.h"

namespace {

using namespace breedingtest;

class CompositeIndices : public ::testing::Test {
protected:
  void TearDown() override {
    release_all();
    num::ERSET(0, 2, 2);
  }

  // Genes 2 and 3 carry the same genotype, so the marker reads trait 2's gene exactly.
  static Plant plant(int i) {
    const int a = 1 + (i % 3 == 2), b = 1 + (i % 3 != 1);
    return Plant{1 + (i - 1) % 10, a, b, a, b};
  }

  std::vector<float> column(const ValueTable& t, int c, int n) const {
    std::vector<float> v;
    for (int i = 1; i <= n; ++i) v.push_back(t(i, c));
    return v;
  }

  ValueTable G, P;
};

TEST_F(CompositeIndices, EachKindValuesTheWholeFamilyFromItsComponents) {
  load_system(true);
  brlib::GESystem& ge = brlib::ge_system();
  ge.Traits(1).ErrorTable(1, 1) = 4.0f;
  ge.Traits(2).ErrorTable(1, 1) = 0.25f;
  set_composites({{3, {1, 2}, {1.0f, 2.0f}}, {4, {2, 1}, {1.0f, 0.5f}}, {5, {2, 1}, {0.0f, 1.0f}}});
  const int n = 60;
  brlib::Population family = make_population(n, plant);
  num::RNSET(31337);
  TALLIS_FINDGPVALUES(family, round_at(6, 10, {1}), 0, G, P);
  ASSERT_EQ(G.upper(2), 5);

  // Kind 3: the optimum index of traits 1 and 2 in component order.
  brlib::Array2<float> g, z;
  g.make(1, n, 1, 2);
  z.make(1, n, 1, 2);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= 2; ++j) g(i, j) = G(i, j), z(i, j) = P(i, j);
  std::vector<float> H(n), I(n);
  tallis::TALLIS_OPTIMUMINDEX(n, 2, g, z, std::vector<float>{1.0f, 2.0f}, H, I);
  EXPECT_EQ(column(G, 3, n), H);
  EXPECT_EQ(column(P, 3, n), I);
  // The inversion went through: the index is not the plain weighted sum.
  for (int i = 1; i <= n; ++i) EXPECT_NE(I[std::size_t(i - 1)], P(i, 1) + 2.0f * P(i, 2));

  // Kind 4: index 1 of trait 2 on the marker matrix, weights 1 and 0.5.
  const auto x = marker_matrix(family);
  tallis::TALLIS_MASINDEX1(n, 1, x, column(G, 2, n), column(P, 2, n), 1.0f, 0.5f, H, I);
  EXPECT_EQ(column(G, 4, n), H);
  EXPECT_EQ(column(P, 4, n), I);

  // Kind 5 with weights (0, 1): the molecular score alone, the same in both tables; trait 2's
  // gene value is its class (1, 2, 3), so the score is about the marker's allele sum less 3.
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(G(i, 5), P(i, 5)) << i;
    EXPECT_NEAR(P(i, 5), float(x(i, 1) - 1), 0.1) << i;
  }
}

}  // namespace
