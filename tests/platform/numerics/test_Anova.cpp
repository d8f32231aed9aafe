#include <gtest/gtest.h>

#include <vector>

#include "numerics/Anova.h"
#include "numerics/Errors.h"
#include "runtime/Stop.h"

namespace {

TEST(AnovaTest, TwoByTwoByTwoAgainstContrasts) {
  // y(i, j, r), r fastest. With two levels each, SS = contrast^2 / 8; worked out by hand:
  // A 14, B 16, C 14, AB 6, AC 0, BC 10, ABC 4.
  const std::vector<float> y = {1, 3, 2, 7, 4, 4, 6, 13};
  const int levels[3] = {2, 2, 2};
  const auto rows = num::ANWAY(3, levels, y.data(), 3);
  ASSERT_EQ(rows.size(), 7u);
  const double ss[7] = {24.5, 32.0, 24.5, 4.5, 0.0, 12.5, 2.0};
  for (int e = 0; e < 7; ++e) {
    EXPECT_EQ(rows[std::size_t(e)].df, 1.0) << e;
    EXPECT_NEAR(rows[std::size_t(e)].ss, ss[e], 1e-12) << e;
  }
}

TEST(AnovaTest, AdditiveLayoutHasNoInteractionAndPartitionsTheTotal) {
  // y = a(i) + b(j) + c(r) on a 3 x 2 x 4 layout, then one cell disturbed.
  const double a[3] = {1, 4, -2}, b[2] = {0.5, -0.5}, c[4] = {10, 11, 13, 6};
  std::vector<float> y;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      for (int r = 0; r < 4; ++r) y.push_back(float(a[i] + b[j] + c[r]));
  const int levels[3] = {3, 2, 4};
  auto rows = num::ANWAY(3, levels, y.data(), 3);
  ASSERT_EQ(rows.size(), 7u);
  // Main effects: (other levels) x sum of squared deviations of the factor's values.
  EXPECT_NEAR(rows[0].ss, 8 * (0 + 9 + 9), 1e-9);           // mean a = 1
  EXPECT_NEAR(rows[1].ss, 12 * (0.25 + 0.25), 1e-9);        // mean b = 0
  EXPECT_NEAR(rows[2].ss, 6 * (0 + 1 + 9 + 16), 1e-9);      // mean c = 10
  for (int e = 3; e < 7; ++e) EXPECT_NEAR(rows[std::size_t(e)].ss, 0.0, 1e-9) << e;
  const double df[7] = {2, 1, 3, 2, 6, 3, 6};
  for (int e = 0; e < 7; ++e) EXPECT_EQ(rows[std::size_t(e)].df, df[e]) << e;

  y[5] += 2.0f;
  rows = num::ANWAY(3, levels, y.data(), 3);
  double mean = 0.0, total = 0.0, parts = 0.0;
  for (float v : y) mean += v;
  mean /= double(y.size());
  for (float v : y) total += (v - mean) * (v - mean);
  for (const auto& row : rows) parts += row.ss;
  EXPECT_NEAR(parts, total, 1e-9);
  EXPECT_GT(rows[6].ss, 0.0);
}

TEST(AnovaTest, EffectsAreOrderedByOrderThenByFactors) {
  const int levels[4] = {2, 3, 4, 5};
  std::vector<float> y(2 * 3 * 4 * 5);
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = float((i * 7919) % 13);
  auto rows = num::ANWAY(4, levels, y.data(), 2);
  std::vector<double> df;
  for (const auto& r : rows) df.push_back(r.df);
  // A B C D, then AB AC AD BC BD CD.
  EXPECT_EQ(df, (std::vector<double>{1, 2, 3, 4, 2, 3, 4, 6, 8, 12}));
  rows = num::ANWAY(4, levels, y.data(), 4);
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows[10].df, 1 * 2 * 3.0);   // ABC
  EXPECT_EQ(rows[13].df, 2 * 3 * 4.0);   // BCD
  EXPECT_EQ(rows[14].df, 1 * 2 * 3 * 4.0);
}

TEST(AnovaTest, RefusesAFactorWithOneLevel) {
  const int levels[3] = {2, 1, 2};
  const std::vector<float> y(4, 1.0f);
  EXPECT_THROW(num::ANWAY(3, levels, y.data(), 3), rt::Fatal);
  num::ERSET(0, 0, 0);
  EXPECT_TRUE(num::ANWAY(3, levels, y.data(), 3).empty());
  EXPECT_EQ(num::N1RTY(1), 5);
  num::ERSET(0, 2, 2);
}

}  // namespace
