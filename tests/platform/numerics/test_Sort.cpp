/*
 * Checks num::SVRGP, which writes n floats in ascending order to a second array (which may be the
 * input itself) and reorders a caller's integer array the same way, so its entries follow their
 * values. The tests cover stable ties, in-place use, NaN placement, and n of zero with null
 * pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numerics/Sort.h"

namespace {

TEST(SortTest, AscendingStableAndCarriesThePermutation) {
  const std::vector<float> values = {3.0f, 1.0f, 2.0f, 1.0f, 3.0f, -0.5f};
  std::vector<float> sorted(values.size());
  std::vector<int> perm = {1, 2, 3, 4, 5, 6};
  num::SVRGP(6, values.data(), sorted.data(), perm.data());
  EXPECT_EQ(sorted, (std::vector<float>{-0.5f, 1.0f, 1.0f, 2.0f, 3.0f, 3.0f}));
  EXPECT_EQ(perm, (std::vector<int>{6, 2, 4, 3, 1, 5}));  // ties keep their order
  EXPECT_EQ(values[0], 3.0f);
}

TEST(SortTest, InPlaceWithACallerPermutation) {
  std::vector<float> values = {0.5f, 0.25f, 0.75f};
  std::vector<int> perm = {10, 20, 30};
  num::SVRGP(3, values.data(), values.data(), perm.data());
  EXPECT_EQ(values, (std::vector<float>{0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(perm, (std::vector<int>{20, 10, 30}));
}

TEST(SortTest, NaNGoesLastAndEmptyDoesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> values = {nan, 2.0f, nan, 1.0f};
  std::vector<float> sorted(4);
  std::vector<int> perm = {1, 2, 3, 4};
  num::SVRGP(4, values.data(), sorted.data(), perm.data());
  EXPECT_EQ(sorted[0], 1.0f);
  EXPECT_EQ(sorted[1], 2.0f);
  EXPECT_TRUE(std::isnan(sorted[2]) && std::isnan(sorted[3]));
  // Filled with 1..4, the permutation lists input positions in sorted order, and both NaNs keep
  // their input order at the end.
  EXPECT_EQ(perm, (std::vector<int>{4, 2, 1, 3}));
  num::SVRGP(0, nullptr, nullptr, nullptr);
}

}  // namespace
