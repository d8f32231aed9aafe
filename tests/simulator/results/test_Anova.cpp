// The two-way analysis of variance and the correlation coefficient of the ".coe" rows.

#include <gtest/gtest.h>

#include <vector>

#include "Anova.h"

namespace tallis {
namespace {

struct Parts {
  float total, rows, columns, gbye;
};

Parts anova(int rows, int columns, const std::vector<float>& table) {
  Parts p{-1, -1, -1, -1};
  ANOVA(rows, columns, table, p.total, p.rows, p.columns, p.gbye);
  return p;
}

TEST(Anova, AdditiveTableSplitsIntoRowsAndColumnsOnly) {
  // x(i, j) = a(i) + b(j), stored column by column.
  const std::vector<float> a{1, 4, 2, 7}, b{0, 3, -1};
  std::vector<float> table;
  for (float bj : b)
    for (float ai : a) table.push_back(ai + bj);
  const Parts p = anova(4, 3, table);
  EXPECT_NEAR(p.rows, 5.25f, 1e-5);        // variance of a, divisor n
  EXPECT_NEAR(p.columns, 26.0f / 9, 1e-5);  // variance of b
  EXPECT_NEAR(p.total, p.rows + p.columns, 1e-5);
  EXPECT_NEAR(p.gbye, 0.0f, 1e-5);
  EXPECT_GE(p.gbye, 0.0f);
}

TEST(Anova, InteractionIsTheRemainderFlooredAtZero) {
  // A 2 x 2 table with pure interaction: no row or column effect.
  const Parts p = anova(2, 2, {1, -1, -1, 1});
  EXPECT_FLOAT_EQ(p.total, 1.0f);
  EXPECT_FLOAT_EQ(p.rows, 0.0f);
  EXPECT_FLOAT_EQ(p.columns, 0.0f);
  EXPECT_FLOAT_EQ(p.gbye, 1.0f);

  // One column: the rows take the whole variance and the remainder never goes negative.
  const Parts one = anova(3, 1, {0.1f, 0.7f, 0.3f});
  EXPECT_FLOAT_EQ(one.columns, 0.0f);
  EXPECT_GE(one.gbye, 0.0f);
  EXPECT_NEAR(one.gbye, 0.0f, 1e-7);
}

TEST(Anova, NoRowsOrNoColumnsGiveZeros) {
  for (auto [rows, columns] : {std::pair{0, 3}, std::pair{-2, 3}, std::pair{3, 0}}) {
    const Parts p = anova(rows, columns, {});
    EXPECT_EQ(p.total, 0.0f);
    EXPECT_EQ(p.rows, 0.0f);
    EXPECT_EQ(p.columns, 0.0f);
    EXPECT_EQ(p.gbye, 0.0f);
  }
}

TEST(OneCoefficient, CorrelationAndItsZeroCases) {
  const std::vector<float> x{1, 2, 4, 8}, minus{-1, -2, -4, -8}, constant{3, 3, 3, 3};
  EXPECT_NEAR(ONECOEFFICIENT(4, x, 4, x), 1.0f, 1e-6);
  EXPECT_NEAR(ONECOEFFICIENT(4, x, 4, minus), -1.0f, 1e-6);
  EXPECT_EQ(ONECOEFFICIENT(4, x, 4, constant), 0.0f);
  EXPECT_EQ(ONECOEFFICIENT(4, x, 3, x), 0.0f);  // lengths differ
  EXPECT_EQ(ONECOEFFICIENT(1, x, 1, x), 0.0f);
  EXPECT_EQ(ONECOEFFICIENT(0, {}, 0, {}), 0.0f);

  // Variances just above and just below 1e-7 (values 0 and d give variance d^2 / 4).
  const std::vector<float> above{0, 7.0e-4f}, below{0, 6.0e-4f}, y{0, 1};
  EXPECT_NEAR(ONECOEFFICIENT(2, above, 2, y), 1.0f, 1e-4);
  EXPECT_EQ(ONECOEFFICIENT(2, below, 2, y), 0.0f);
}

}  // namespace
}  // namespace tallis
