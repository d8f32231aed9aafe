// Variance and covariance with divisor n, the count of distinct crosses, the 4-character number
// text, and Rogers' distance.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BreedingTestSystem.h"
#include "Tallis_FindNumCrosses.h"
#include "Tallis_IntToString.h"
#include "Tallis_OneVariance.h"
#include "Tallis_RogersDistance.h"
#include "runtime/Stop.h"

namespace {

using namespace tallis;

TEST(OneVariance, DivisorNAndShortVectors) {
  const std::vector<float> x{1, 2, 3};
  // Mean 2 and squared deviations 1, 0, 1: their sum 2 divided by n = 3.
  EXPECT_FLOAT_EQ(ONEVARIANCE(3, x), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(ONEVARIANCE(2, x), 0.25f);  // the first n values only
  // One plant or fewer gives 0, and an n past the vector's end throws rt::Fatal.
  for (int n : {1, 0, -4}) EXPECT_EQ(ONEVARIANCE(n, x), 0.0f) << n;
  EXPECT_THROW(ONEVARIANCE(4, x), rt::Fatal);
}

TEST(OneCovariance, ZeroForUnequalCountsAndConstantVectors) {
  const std::vector<float> x{1, 2, 3, 4}, y{2, 4, 6, 9}, flat{5, 5, 5, 5};
  // Deviations (-1.5, -0.5, 0.5, 1.5) against (-3.25, -1.25, 0.75, 3.75), divisor 4.
  EXPECT_FLOAT_EQ(ONECOVARIANCE(4, x, 4, y), 2.875f);
  EXPECT_FLOAT_EQ(ONECOVARIANCE(4, x, 4, x), ONEVARIANCE(4, x));
  // Unequal counts, a single plant, or a constant vector on either side each give 0.
  EXPECT_EQ(ONECOVARIANCE(4, x, 3, y), 0.0f);
  EXPECT_EQ(ONECOVARIANCE(1, x, 1, y), 0.0f);
  EXPECT_EQ(ONECOVARIANCE(4, x, 4, flat), 0.0f);
  EXPECT_EQ(ONECOVARIANCE(4, flat, 4, flat), 0.0f);
}

TEST(OneCovariance, VarianceAtTheThresholdCounts) {
  // Four zeros and d = 0x1.9e7c6ep-11: the variance 4 d^2 / 25 rounds to the 32-bit 1.0E-7 itself.
  const float threshold = 1.0e-7f;
  const float d = 0x1.9e7c6ep-11f;
  const std::vector<float> at{0, 0, 0, 0, d}, w{0, 1, 2, 3, 5};
  ASSERT_EQ(ONEVARIANCE(5, at), threshold);
  // The threshold is tested in both argument orders, so it applies to either vector.
  EXPECT_NE(ONECOVARIANCE(5, at, 5, w), 0.0f);
  EXPECT_NE(ONECOVARIANCE(5, w, 5, at), 0.0f);
  // This value is one ulp smaller than d, which brings the variance under 1.0e-7, so the vector
  // counts as constant and the covariance is 0.
  const std::vector<float> below{0, 0, 0, 0, std::nextafter(d, 0.0f)};
  ASSERT_LT(ONEVARIANCE(5, below), threshold);
  EXPECT_EQ(ONECOVARIANCE(5, below, 5, w), 0.0f);
}

TEST(FindNumCrosses, CountsDistinctValues) {
  struct Case {
    std::vector<std::int32_t> crosses;
    int expected;
  };
  // {5, 3, 5, 1, 3} holds the distinct values 1, 3 and 5, and an empty or one-value list counts as
  // 1.
  const Case cases[] = {{{5, 3, 5, 1, 3}, 3}, {{7, 7, 7}, 1}, {{}, 1}, {{4}, 1}, {{-1, 0, 2, 2}, 3}};
  for (const Case& c : cases) {
    const std::vector<std::int32_t> before = c.crosses;
    EXPECT_EQ(TALLIS_FINDNUMCROSSES(c.crosses), c.expected);
    // The input vector must come back unchanged.
    EXPECT_EQ(c.crosses, before);
  }
}

TEST(IntToString, RightJustifiedLastFourDigits) {
  struct Case {
    std::int32_t n;
    const char* text;
  };
  // Values from 10000 up keep only their last four digits (123456 gives 3456), and any negative
  // number gives four blanks.
  const Case cases[] = {{0, "   0"},    {7, "   7"},    {42, "  42"}, {9999, "9999"}, {10000, "0000"},
                        {123456, "3456"}, {12345, "2345"}, {-1, "    "}, {-250, "    "}};
  for (const Case& c : cases) EXPECT_EQ(TALLIS_INTTOSTRING(c.n), c.text) << c.n;
}

class RogersDistance : public ::testing::Test {
protected:
  void TearDown() override { breedingtest::release_all(); }
};

TEST_F(RogersDistance, HandValues) {
  using namespace breedingtest;
  modeltest::genes_only_system({2, 2, 2, 2});
  brlib::Population p;
  p.PopSize = 4;
  brlib::BRLIB_INITIALISE(1, p);
  // 1: AA everywhere; 2: aa everywhere; 3: Aa at gene 1, AA elsewhere; 4: aa at gene 4 only.
  for (int g = 1; g <= 4; ++g)
    for (int h = 1; h <= 2; ++h) {
      p.Genotype(1, g, h) = 1;
      p.Genotype(2, g, h) = 2;
      p.Genotype(3, g, h) = 1;
      p.Genotype(4, g, h) = g == 4 ? 2 : 1;
    }
  p.Genotype(3, 1, 2) = 2;
  EXPECT_EQ(TALLIS_ROGERSDISTANCE(p, 1, 1), 0.0f);
  EXPECT_EQ(TALLIS_ROGERSDISTANCE(p, 3, 3), 0.0f);
  // The expected values follow sqrt(0.5 sum (p - q)^2) over a gene's allele frequencies, averaged
  // over the genes; AA against aa gives sqrt(0.5 * 2) = 1 at each gene.
  EXPECT_FLOAT_EQ(TALLIS_ROGERSDISTANCE(p, 1, 2), 1.0f);
  EXPECT_FLOAT_EQ(TALLIS_ROGERSDISTANCE(p, 3, 1), 0.5f / 4);  // Aa against AA at one gene of 4
  // Plant 4 differs from plant 1 only at gene 4, by 1, and 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(TALLIS_ROGERSDISTANCE(p, 1, 4), 0.25f);
  EXPECT_FLOAT_EQ(TALLIS_ROGERSDISTANCE(p, 2, 4), TALLIS_ROGERSDISTANCE(p, 4, 2));
  // Plant numbers outside 1..PopSize are fatal.
  EXPECT_THROW(TALLIS_ROGERSDISTANCE(p, 0, 1), rt::Fatal);
  EXPECT_THROW(TALLIS_ROGERSDISTANCE(p, 1, 5), rt::Fatal);
}

TEST_F(RogersDistance, MultiAllelicGenesAndAllelesOutsideTheGene) {
  modeltest::genes_only_system({4});
  brlib::Population p;
  p.PopSize = 3;
  brlib::BRLIB_INITIALISE(1, p);
  const int alleles[3][2] = {{1, 2}, {3, 4}, {1, 3}};
  for (int i = 1; i <= 3; ++i)
    for (int h = 1; h <= 2; ++h) p.Genotype(i, 1, h) = std::int8_t(alleles[i - 1][h - 1]);
  // Frequencies (0.5, 0.5, 0, 0) against (0, 0, 0.5, 0.5) give four squared differences of 0.25,
  // which sum to 1 and halve to 0.5.
  EXPECT_FLOAT_EQ(TALLIS_ROGERSDISTANCE(p, 1, 2), std::sqrt(0.5f));  // heterozygotes sharing no allele
  EXPECT_FLOAT_EQ(TALLIS_ROGERSDISTANCE(p, 1, 3), std::sqrt(0.25f));  // one allele shared
  // An allele number no allele of the gene has (0, or above NumAlleles) matches nothing.
  p.Genotype(2, 1, 1) = 0;
  p.Genotype(2, 1, 2) = 9;
  // Plant 2 now has no allele counted, so only plant 1's two frequencies of 0.5 differ.
  EXPECT_FLOAT_EQ(TALLIS_ROGERSDISTANCE(p, 1, 2), std::sqrt(0.25f));  // 0.5 (0.25 + 0.25)
}

TEST_F(RogersDistance, NoGenesGivesZero) {
  // With no genes the distance is 0, even for a population that was never initialised.
  modeltest::genes_only_system({});
  brlib::Population p;
  EXPECT_EQ(TALLIS_ROGERSDISTANCE(p, 1, 2), 0.0f);
}

}  // namespace
