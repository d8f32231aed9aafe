#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "IndexTestData.h"
#include "Tallis_OneVariance.h"
#include "Tallis_OptimumIndex.h"
#include "numerics/Errors.h"
#include "numerics/Inverse.h"
#include "numerics/Random.h"

namespace {

using brlib::Array2;
using indextest::correlation;
using indextest::normals;

// A family of n plants and m components: genotypic values g and phenotypes z = g + e.
struct Family {
  int n, m;
  Array2<float> g, z;
  std::vector<float> H, I;

  Family(int n_, int m_) : n(n_), m(m_), H(std::size_t(n_)), I(std::size_t(n_)) {
    g.make(1, n, 1, m);
    z.make(1, n, 1, m);
  }
  // Copies column j of a 1-based array into a 0-based vector, the form that ONEVARIANCE and
  // ONECOVARIANCE take.
  std::vector<float> column(const Array2<float>& v, int j) const {
    std::vector<float> c;
    for (int i = 1; i <= n; ++i) c.push_back(v(i, j));
    return c;
  }
  void index(const std::vector<float>& w) { tallis::TALLIS_OPTIMUMINDEX(n, m, g, z, w, H, I); }
  float weighted(const Array2<float>& v, const std::vector<float>& w, int i) const {
    double s = 0;
    for (int j = 1; j <= m; ++j) s += double(w[std::size_t(j - 1)]) * v(i, j);
    return float(s);
  }
};

class OptimumIndexTest : public ::testing::Test {
protected:
  void SetUp() override { num::RNSET(4711); }
  void TearDown() override { num::ERSET(0, 2, 2); }
};

// With one component P and G are the scalars var z and var g, so b = (var g / var z) w. With a
// genotypic sd of 3 and an error sd of 2, that ratio is near 9 / 13, about 0.69.
TEST_F(OptimumIndexTest, OneComponentScalesThePhenotypeByTheHeritability) {
  Family f(60, 1);
  const auto a = normals(60), e = normals(60);
  for (int i = 1; i <= 60; ++i) {
    f.g(i, 1) = 3.0f * a[std::size_t(i - 1)];
    f.z(i, 1) = f.g(i, 1) + 2.0f * e[std::size_t(i - 1)];
  }
  f.index({1.5f});
  const auto g = f.column(f.g, 1), z = f.column(f.z, 1);
  const double ratio = double(tallis::ONEVARIANCE(60, g)) / tallis::ONEVARIANCE(60, z);
  for (int i = 1; i <= 60; ++i) {
    EXPECT_FLOAT_EQ(f.H[std::size_t(i - 1)], 1.5f * f.g(i, 1));
    EXPECT_NEAR(f.I[std::size_t(i - 1)], ratio * 1.5 * f.z(i, 1), 1e-5 * (1 + std::fabs(f.z(i, 1))));
  }
}

TEST_F(OptimumIndexTest, TwoComponentsAgainstTheIndexEquations) {
  Family f(40, 2);
  const auto a = normals(80), e = normals(80);
  for (int i = 1; i <= 40; ++i) {
    const std::size_t k = std::size_t(i - 1);
    f.g(i, 1) = a[k];
    f.g(i, 2) = 0.5f * a[k] + a[k + 40];
    f.z(i, 1) = f.g(i, 1) + e[k];
    f.z(i, 2) = f.g(i, 2) + 0.3f * e[k + 40];
  }
  const std::vector<float> w = {2.0f, -1.0f};
  f.index(w);
  // b = P^-1 G w with the 2 x 2 inverse written out.
  auto cov = [&](const Array2<float>& v, int j, int k) {
    return double(tallis::ONECOVARIANCE(40, f.column(v, j), 40, f.column(v, k)));
  };
  const double p11 = cov(f.z, 1, 1), p12 = cov(f.z, 1, 2), p22 = cov(f.z, 2, 2);
  const double det = p11 * p22 - p12 * p12;
  const double gw1 = cov(f.g, 1, 1) * w[0] + cov(f.g, 1, 2) * w[1];
  const double gw2 = cov(f.g, 1, 2) * w[0] + cov(f.g, 2, 2) * w[1];
  // Cramer's rule on the 2 x 2 system P b = G w.
  const double b1 = (p22 * gw1 - p12 * gw2) / det, b2 = (p11 * gw2 - p12 * gw1) / det;
  for (int i = 1; i <= 40; ++i) {
    const double expected = b1 * f.z(i, 1) + b2 * f.z(i, 2);
    EXPECT_NEAR(f.I[std::size_t(i - 1)], expected, 1e-5 * (1 + std::fabs(expected))) << i;
    EXPECT_EQ(f.H[std::size_t(i - 1)], f.weighted(f.g, w, i));
  }
}

TEST_F(OptimumIndexTest, SingularPhenotypicMatricesFallBackToWeightedSums) {
  struct Case {
    const char* what;
    int n;
    float second;  // phenotype of component 2: 0 = the first component's, else a constant
  };
  // A single plant leaves every variance zero, a constant second phenotype leaves a zero row and
  // column in P, and a copy of component 1 makes P's two rows equal; each of these makes P
  // singular.
  const Case cases[] = {{"a single plant", 1, 5.0f}, {"a constant component", 30, 5.0f},
                        {"a repeated component", 30, 0.0f}};
  for (const Case& c : cases) {
    Family f(c.n, 2);
    const auto a = normals(c.n), e = normals(c.n);
    for (int i = 1; i <= c.n; ++i) {
      f.g(i, 1) = a[std::size_t(i - 1)];
      f.g(i, 2) = 0.5f * a[std::size_t(i - 1)];
      f.z(i, 1) = f.g(i, 1) + e[std::size_t(i - 1)];
      f.z(i, 2) = c.second == 0.0f ? f.z(i, 1) : c.second;
    }
    const std::vector<float> w = {1.0f, 3.0f};
    f.index(w);
    // A non-zero N1RTY(1) shows that the inversion reported the singular matrix.
    EXPECT_NE(num::N1RTY(1), 0) << c.what;
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_EQ(f.I[std::size_t(i - 1)], f.weighted(f.z, w, i)) << c.what;
      EXPECT_EQ(f.H[std::size_t(i - 1)], f.weighted(f.g, w, i)) << c.what;
    }
  }
}

TEST_F(OptimumIndexTest, PredictsTheGenotypicAggregateBetterThanAnyComponent) {
  // Three correlated components of differing heritability; the objective weighs them 1, 1, -0.5.
  const int n = 2000;
  Family f(n, 3);
  const auto a = normals(3 * n), e = normals(3 * n);
  const float error_sd[3] = {2.0f, 1.0f, 0.5f};
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = std::size_t(i - 1);
    const float u[3] = {a[k], a[k + n], a[k + 2 * n]};
    const float gv[3] = {u[0], 0.6f * u[0] + 0.8f * u[1], -0.4f * u[1] + 0.9f * u[2]};
    for (int j = 1; j <= 3; ++j) {
      f.g(i, j) = gv[j - 1];
      f.z(i, j) = gv[j - 1] + error_sd[j - 1] * e[k + std::size_t(j - 1) * n];
    }
  }
  const std::vector<float> w = {1.0f, 1.0f, -0.5f};
  f.index(w);
  const double index_r = correlation(f.I, f.H);
  std::vector<float> plain(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) plain[std::size_t(i - 1)] = f.weighted(f.z, w, i);
  // The index maximises the correlation in the family up to the sampling covariance of the
  // errors with the genotypes, of order 1 / sqrt(n).
  const double tolerance = 0.5 / std::sqrt(double(n));
  // The tolerance 0.5 / sqrt(2000) is about 0.011; the index must come within that of each single
  // component's absolute correlation with H and of the plain weighted sum's correlation.
  for (int j = 1; j <= 3; ++j) EXPECT_GE(index_r + tolerance, std::fabs(correlation(f.column(f.z, j), f.H))) << j;
  EXPECT_GE(index_r + tolerance, correlation(plain, f.H));
  // Its expected correlation, sqrt(w'G P^-1 G w / w'G w) for these matrices, is 0.7366; the
  // sampling error of a correlation is about (1 - r^2) / sqrt(n) = 0.01.
  EXPECT_NEAR(index_r, 0.7366, 0.03);
}

TEST_F(OptimumIndexTest, LeavesNumericsErrorsSilentForTheRestOfTheProcess) {
  Family f(10, 1);
  // With z = g the phenotypic and genotypic variances are equal and nonzero (8.25 for 1..10), so
  // the index itself succeeds.
  for (int i = 1; i <= 10; ++i) f.g(i, 1) = f.z(i, 1) = float(i);
  f.index({1.0f});
  // A later singular inversion anywhere neither prints nor stops; N1RTY still reports it.
  const float singular[4] = {1, 2, 2, 4};
  float inverse[4];
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(num::LINRG(2, singular, 2, inverse, 2));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(num::N1RTY(1), 4);
}

}  // namespace
