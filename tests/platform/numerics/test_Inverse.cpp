/*
 * Checks LINRG, which inverts an n by n column-major matrix stored with one leading dimension into
 * an output with its own leading dimension. It also checks AMACH's single-precision constants. The
 * tests multiply the result back to the identity and confirm that padding is untouched and that
 * input and output may share storage. N1RTY must read 0 on success, 3 for a nearly singular matrix
 * whose inverse is still written, 4 for a singular one whose output is left alone, and 5 for bad
 * arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numerics/Errors.h"
#include "numerics/Inverse.h"
#include "numerics/Machine.h"
#include "runtime/Stop.h"

namespace {

class InverseTest : public ::testing::Test {
protected:
  void TearDown() override { num::ERSET(0, 2, 2); }
};

TEST_F(InverseTest, WellConditionedMatrixWithPaddedLeadingDimensions) {
  // Column-major 3 x 3 in a leading dimension of 4; the inverse goes into one of 5.
  const float a[12] = {4, -2, 1, 99, 3, 6, -4, 99, 2, 1, 8, 99};
  std::vector<float> inv(15, -7.0f);
  num::LINRG(3, a, 4, inv.data(), 5);
  EXPECT_EQ(num::N1RTY(1), 0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      // The input is read with its column stride of 4 and the inverse with its column stride of 5.
      for (int k = 0; k < 3; ++k) s += double(a[i + 4 * k]) * inv[std::size_t(k + 5 * j)];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
    }
    // Rows 3 and 4 of each output column keep -7, so only n entries per column are written.
    for (int pad = 3; pad < 5; ++pad) EXPECT_EQ(inv[std::size_t(pad + 5 * i)], -7.0f);
  }
}

TEST_F(InverseTest, InPlaceTwoByTwo) {
  float a[4] = {4, 2, 7, 6};  // [[4, 7], [2, 6]], determinant 10
  num::LINRG(2, a, 2, a, 2);
  EXPECT_EQ(num::N1RTY(1), 0);
  // The inverse is (1/10)[[6, -7], [-2, 4]], stored column-major as 0.6, -0.2, -0.7, 0.4.
  EXPECT_FLOAT_EQ(a[0], 0.6f);
  EXPECT_FLOAT_EQ(a[1], -0.2f);
  EXPECT_FLOAT_EQ(a[2], -0.7f);
  EXPECT_FLOAT_EQ(a[3], 0.4f);
}

TEST_F(InverseTest, SingularMatricesAreFatalAndLeaveTheOutput) {
  num::ERSET(0, 0, 0);
  const std::vector<std::vector<float>> singular = {
      {0},                        // 1 x 1 zero
      {1, 2, 2, 4},               // proportional rows
      {3, 0, 1, 0, 0, 0, 1, 0, 5},  // a zero row and column: a constant component
      {0, 0, 0, 0},
  };
  for (const auto& a : singular) {
    const int n = int(std::lround(std::sqrt(double(a.size()))));
    std::vector<float> inv(a.size(), 42.0f);
    num::LINRG(n, a.data(), n, inv.data(), n);
    EXPECT_EQ(num::N1RTY(1), 4) << n;
    for (float v : inv) EXPECT_EQ(v, 42.0f);
  }
}

TEST_F(InverseTest, NearlySingularIsAWarningWithTheInverseStored) {
  num::ERSET(0, 0, 0);
  // The determinant is one float step of 1, about 1.2e-7, so the inverse entries are near 8e6.
  // That is reported as a warning rather than as singular.
  const float a[4] = {1.0f, 1.0f, 1.0f, std::nextafter(1.0f, 2.0f)};
  float inv[4] = {0, 0, 0, 0};
  num::LINRG(2, a, 2, inv, 2);
  EXPECT_EQ(num::N1RTY(1), 3);
  EXPECT_GT(std::fabs(inv[0]), 1e6f);

  // A condition number of 1e6 is still inside single precision.
  const float b[4] = {1.0f, 0.0f, 0.0f, 1e-6f};
  num::LINRG(2, b, 2, inv, 2);
  EXPECT_EQ(num::N1RTY(1), 0);
  EXPECT_FLOAT_EQ(inv[3], 1e6f);
}

TEST_F(InverseTest, ErrorsFollowTheErsetSettings) {
  const float a[4] = {1, 2, 2, 4};
  float inv[4];
  EXPECT_THROW(num::LINRG(2, a, 2, inv, 2), rt::Fatal);  // start-up: fatal errors stop
  num::ERSET(0, 0, 0);
  // An order of 0, and in the next call a leading dimension smaller than n, are argument errors
  // recorded as 5.
  EXPECT_NO_THROW(num::LINRG(0, a, 2, inv, 2));
  EXPECT_EQ(num::N1RTY(1), 5);
  num::LINRG(2, a, 1, inv, 2);
  EXPECT_EQ(num::N1RTY(1), 5);
  const float ok[4] = {1, 0, 0, 1};
  num::LINRG(2, ok, 2, inv, 2);
  EXPECT_EQ(num::N1RTY(1), 0);  // every call starts clear
}

TEST_F(InverseTest, MachineConstants) {
  // 2^-23 is the float spacing just above 1 and 2^-24 is half of it. Indices 1 and 2 are the
  // smallest normal and largest finite float, and 5 is log10(2).
  EXPECT_EQ(num::AMACH(4), std::ldexp(1.0f, -23));
  EXPECT_EQ(num::AMACH(3), std::ldexp(1.0f, -24));
  EXPECT_EQ(num::AMACH(1), std::numeric_limits<float>::min());
  EXPECT_EQ(num::AMACH(2), std::numeric_limits<float>::max());
  EXPECT_FLOAT_EQ(num::AMACH(5), 0.30103f);
  EXPECT_EQ(num::N1RTY(1), 0);
  num::ERSET(0, 0, 0);
  EXPECT_EQ(num::AMACH(6), 0.0f);
  EXPECT_EQ(num::N1RTY(1), 5);
}

}  // namespace
