#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "numerics/Errors.h"
#include "numerics/Machine.h"
#include "numerics/Random.h"
#include "numerics/Stepwise.h"

namespace {

// Observations by variable, the last variable the dependent one.
using Columns = std::vector<std::vector<double>>;

// Covariance matrix with divisor n, column-major, as the callers build it.
std::vector<float> covariance(const Columns& v) {
  const std::size_t p = v.size(), n = v[0].size();
  std::vector<double> mean(p, 0.0);
  for (std::size_t j = 0; j < p; ++j) {
    for (double x : v[j]) mean[j] += x;
    mean[j] /= double(n);
  }
  std::vector<float> c(p * p);
  for (std::size_t j = 0; j < p; ++j)
    for (std::size_t k = 0; k < p; ++k) {
      double s = 0.0;
      for (std::size_t i = 0; i < n; ++i) s += (v[j][i] - mean[j]) * (v[k][i] - mean[k]);
      c[j + k * p] = float(s / double(n));
    }
  return c;
}

struct Fit {
  std::vector<float> hist, coef;
  int error = 0;
};

Fit stepwise(const Columns& v, int nobs = -1, float pin = 0.05f, float pout = 0.10f) {
  const int p = int(v.size());
  const std::vector<float> c = covariance(v);
  std::vector<int> level(std::size_t(p), 1);
  level.back() = -1;
  Fit fit{std::vector<float>(std::size_t(p), -9.0f), std::vector<float>(std::size_t(p), -9.0f)};
  num::RSTEP(p, c.data(), p, level.data(), nobs < 0 ? int(v[0].size()) : nobs, pin, pout,
             100.0f * num::AMACH(4), fit.hist.data(), fit.coef.data());
  fit.error = num::N1RTY(1);
  return fit;
}

std::vector<double> normals(int n) {
  std::vector<float> z(std::size_t(n), 0.0f);
  num::RNNOA(n, z.data());
  return {z.begin(), z.end()};
}

// A two-allele marker in Hardy-Weinberg proportions at frequency 1/2: 0, 1 or 2.
std::vector<double> marker(int n) {
  std::vector<int> u(static_cast<std::size_t>(n));
  num::RNUND(n, 4, u.data());
  std::vector<double> x;
  for (int k : u) x.push_back(k == 1 ? 0.0 : k == 4 ? 2.0 : 1.0);
  return x;
}

class StepwiseTest : public ::testing::Test {
protected:
  void SetUp() override { num::RNSET(20240613); }
  void TearDown() override { num::ERSET(0, 2, 2); }
};

TEST_F(StepwiseTest, FindsTheOneMarkerBehindThePhenotype) {
  // y = 2 (X1 - 1) + e with 8 noise markers; the standard error of X1's coefficient is
  // 1 / sqrt(n var(X1)) = 1 / sqrt(400 x 0.5) = 0.07.
  const int n = 400;
  Columns v;
  for (int j = 0; j < 9; ++j) v.push_back(marker(n));
  const std::vector<double> e = normals(n);
  std::vector<double> y(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = 2.0 * (v[0][i] - 1.0) + e[i];
  v.push_back(y);
  const Fit fit = stepwise(v);
  ASSERT_EQ(fit.error, 0);
  EXPECT_EQ(fit.hist[0], 1.0f);
  EXPECT_NEAR(fit.coef[0], 2.0, 4 * 0.07);
  for (int j = 1; j < 10; ++j) {
    EXPECT_LT(fit.hist[std::size_t(j)], 0.9999f) << j;
    EXPECT_EQ(fit.coef[std::size_t(j)], 0.0f) << j;
  }
}

TEST_F(StepwiseTest, CoefficientsAreThoseOfLeastSquaresOnTheFinalModel) {
  const int n = 200;
  Columns v = {normals(n), normals(n), normals(n)};
  for (int i = 0; i < n; ++i) v[1][std::size_t(i)] += 0.6 * v[0][std::size_t(i)];  // correlated
  std::vector<double> y(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = 3.0 * v[0][i] - 1.5 * v[1][i] + 0.5 * v[2][i];
  v.push_back(y);
  const Fit fit = stepwise(v);
  ASSERT_EQ(fit.error, 0);
  for (int j = 0; j < 3; ++j) EXPECT_GE(fit.hist[std::size_t(j)], 1.0f);
  // Least squares on the centred data, by Cramer's rule.
  const std::vector<float> c = covariance(v);
  auto sxx = [&](int j, int k) { return double(c[std::size_t(j + 4 * k)]); };
  auto det = [&](int replaced) {
    double m[3][3];
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[j][k] = k == replaced ? double(c[std::size_t(j + 12)]) : sxx(j, k);
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double b[3] = {det(0) / det(-1), det(1) / det(-1), det(2) / det(-1)};
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(fit.coef[std::size_t(j)], b[j], 1e-4) << j;
  EXPECT_NEAR(b[0], 3.0, 1e-4);
}

TEST_F(StepwiseTest, AVariableThatBecomesRedundantLeavesAgain) {
  // X1 stands in for X2 + X3 and enters first; once both are in, it explains nothing more.
  const int n = 300;
  Columns v = {{}, normals(n), normals(n)};
  const std::vector<double> e1 = normals(n), e2 = normals(n);
  std::vector<double> y(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < y.size(); ++i) {
    v[0].push_back(v[1][i] + v[2][i] + 0.3 * e1[i]);
    y[i] = v[1][i] + v[2][i] + 0.1 * e2[i];
  }
  v.push_back(y);
  const Fit fit = stepwise(v);
  ASSERT_EQ(fit.error, 0);
  EXPECT_EQ(fit.hist[0], -4.0f);  // entered at step 1, left at step 4
  EXPECT_EQ(fit.hist[1] + fit.hist[2], 5.0f);  // steps 2 and 3
  EXPECT_EQ(fit.coef[0], 0.0f);
  EXPECT_NEAR(fit.coef[1], 1.0, 0.03);
  EXPECT_NEAR(fit.coef[2], 1.0, 0.03);
}

TEST_F(StepwiseTest, MonomorphicAndDuplicateCandidatesAreNeverErrors) {
  const int n = 100;
  const std::vector<double> x = marker(n), e = normals(n);
  Columns v = {std::vector<double>(std::size_t(n), 2.0), x, x, {}};
  for (std::size_t i = 0; i < x.size(); ++i) v[3].push_back(x[i] + 0.5 * e[i]);
  const Fit fit = stepwise(v);
  ASSERT_EQ(fit.error, 0);
  EXPECT_EQ(fit.hist[0], 0.0f);
  EXPECT_EQ(fit.hist[1], 1.0f);  // of two identical markers only the first enters
  EXPECT_EQ(fit.hist[2], 0.0f);
  EXPECT_NEAR(fit.coef[1], 1.0, 0.2);
}

TEST_F(StepwiseTest, EveryVariableNeedsAResidualDegreeOfFreedom) {
  // Three observations leave room for one variable, however well the others would fit.
  const Columns v = {{0, 1, 2}, {1, 0, 1}, {0, 0, 1}, {0.1, 1, 2.05}};
  const Fit fit = stepwise(v);
  ASSERT_EQ(fit.error, 0);
  int in_model = 0;
  for (int j = 0; j < 3; ++j) in_model += fit.hist[std::size_t(j)] >= 0.9999f;
  EXPECT_EQ(in_model, 1);
  EXPECT_EQ(fit.hist[0], 1.0f);
}

TEST_F(StepwiseTest, AnExactFitTakesOnlyTheVariablesItNeeds) {
  // y = X1 - 2 X2 exactly; four noise markers must not ride on the rounding residue.
  const int n = 60;
  Columns v;
  for (int j = 0; j < 6; ++j) v.push_back(marker(n));
  std::vector<double> y;
  for (int i = 0; i < n; ++i) y.push_back(v[0][std::size_t(i)] - 2.0 * v[1][std::size_t(i)]);
  v.push_back(y);
  const Fit fit = stepwise(v);
  ASSERT_EQ(fit.error, 0);
  EXPECT_NEAR(fit.coef[0], 1.0, 1e-5);
  EXPECT_NEAR(fit.coef[1], -2.0, 1e-5);
  for (int j = 2; j < 6; ++j) EXPECT_LT(fit.hist[std::size_t(j)], 0.9999f) << j;
}

TEST_F(StepwiseTest, ErrorsAndTheirSeverities) {
  num::ERSET(0, 0, 0);
  const int n = 50;
  const Columns noise = {marker(n), marker(n), normals(n)};
  // A response nearly orthogonal to both candidates: no variable enters, a warning.
  Columns unrelated = {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {1, -1, -1, 1, 1, -1}};
  EXPECT_EQ(stepwise(unrelated).error, 3);
  Columns constant = noise;
  constant.back().assign(std::size_t(n), 7.0);
  EXPECT_EQ(stepwise(constant).error, 4);
  EXPECT_EQ(stepwise(noise, 2).error, 5);                 // too few observations
  EXPECT_EQ(stepwise(noise, -1, 0.2f, 0.1f).error, 5);    // PIN above POUT
  EXPECT_EQ(stepwise({noise.back()}).error, 5);           // no candidate at all
  const Fit failed = stepwise(constant);
  for (float h : failed.hist) EXPECT_EQ(h, 0.0f);
  for (float c : failed.coef) EXPECT_EQ(c, 0.0f);

  const std::vector<float> c = covariance(noise);
  const int two_dependents[3] = {1, -1, -1};
  float hist[3], coef[3];
  num::RSTEP(3, c.data(), 3, two_dependents, n, 0.05f, 0.1f, 1e-5f, hist, coef);
  EXPECT_EQ(num::N1RTY(1), 5);
}

}  // namespace
