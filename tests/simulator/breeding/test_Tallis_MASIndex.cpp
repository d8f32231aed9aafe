#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "IndexTestData.h"
#include "Tallis_MASIndex1.h"
#include "Tallis_MASIndex2.h"
#include "Tallis_OneVariance.h"
#include "numerics/Errors.h"
#include "numerics/Random.h"

namespace {

using indextest::normals;

// A family of n plants with nm markers: the marker genotypes, the trait's genotypic and
// phenotypic values, and the two outputs of an index.
struct Family {
  int n, nm;
  brlib::Array2<std::int32_t> X;
  std::vector<float> g, z, H, I;

  Family(int n_, int nm_) : n(n_), nm(nm_), g(sz(n_)), z(sz(n_)), H(sz(n_), -9.0f), I(sz(n_), -9.0f) {
    X.make(1, n, 1, nm, 1);
  }
  static std::size_t sz(int n) { return static_cast<std::size_t>(n); }
  Family& index(int which, float w1, float w2) {
    if (which == 1) tallis::TALLIS_MASINDEX1(n, nm, X, g, z, w1, w2, H, I);
    else tallis::TALLIS_MASINDEX2(n, nm, X, g, z, w1, w2, H, I);
    return *this;
  }
  bool all_zero() const {
    for (std::size_t i = 0; i < sz(n); ++i)
      if (H[i] != 0.0f || I[i] != 0.0f) return false;
    return true;
  }
  // The molecular score: index 2 weighing only the score.
  std::vector<float> score() {
    index(2, 0.0f, 1.0f);
    return I;
  }
};

// Twelve markers of which 1 and 4 carry the trait's genes: g = 1.5 (X1 - 1) + (X4 - 1).
Family explained_family(int n) {
  Family f(n, 12);
  f.X = indextest::markers(n, 12);
  const auto e = normals(n);
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = std::size_t(i - 1);
    f.g[k] = 1.5f * float(f.X(i, 1) - 1) + float(f.X(i, 4) - 1);
    f.z[k] = f.g[k] + e[k];
  }
  return f;
}

class MASIndexTest : public ::testing::Test {
protected:
  void SetUp() override { num::RNSET(8086); }
  void TearDown() override { num::ERSET(0, 2, 2); }
};

TEST_F(MASIndexTest, TheMolecularScoreFindsTheMarkersBehindTheTrait) {
  Family f = explained_family(300);
  const std::vector<float> M = f.score();
  EXPECT_EQ(f.H, f.I);
  for (int i = 1; i <= f.n; ++i) EXPECT_NEAR(M[std::size_t(i - 1)], f.g[std::size_t(i - 1)], 0.3) << i;
  EXPECT_GT(indextest::correlation(M, f.g), 0.99);

  f.index(2, 1.0f, 0.0f);  // the trait alone
  EXPECT_EQ(f.I, f.z);
  EXPECT_EQ(f.H, f.g);
}

TEST_F(MASIndexTest, IndexOneCoefficientsComeFromTheFamilysVariances) {
  Family f = explained_family(200);
  const std::vector<float> M = f.score();
  const double vz = tallis::ONEVARIANCE(f.n, f.z), vM = tallis::ONEVARIANCE(f.n, M), vg = tallis::ONEVARIANCE(f.n, f.g);
  const float weights[][2] = {{1.0f, 0.0f}, {0.5f, 2.0f}};
  for (const auto& w : weights) {
    // b = P2^-1 (vg w1, vM (w1 + w2)) with P2 = [[vz, vM], [vM, vM]].
    const double det = vz * vM - vM * vM, r1 = vg * w[0], r2 = vM * (w[0] + w[1]);
    const double b1 = (vM * r1 - vM * r2) / det, b2 = (vz * r2 - vM * r1) / det;
    f.index(1, w[0], w[1]);
    for (std::size_t i = 0; i < M.size(); ++i) {
      const double h = b1 * f.g[i] + b2 * M[i], x = b1 * f.z[i] + b2 * M[i];
      EXPECT_NEAR(f.H[i], h, 1e-4 * (1 + std::fabs(h))) << w[1] << " " << i;
      EXPECT_NEAR(f.I[i], x, 1e-4 * (1 + std::fabs(x))) << w[1] << " " << i;
    }
  }
}

TEST_F(MASIndexTest, FailedRegressionsGiveZerosToEveryPlant) {
  // Eight plants whose phenotype covaries with no marker; marker 3 is monomorphic.
  Family orthogonal(8, 3);
  const int m1[8] = {0, 0, 2, 2, 0, 0, 2, 2}, m2[8] = {0, 0, 0, 0, 2, 2, 2, 2};
  for (int i = 1; i <= 8; ++i) {
    orthogonal.X(i, 1) = m1[i - 1];
    orthogonal.X(i, 2) = m2[i - 1];
    orthogonal.z[std::size_t(i - 1)] = orthogonal.g[std::size_t(i - 1)] = i % 2 ? 1.0f : -1.0f;
  }
  Family single(1, 3), no_markers(20, 0);
  single.z[0] = single.g[0] = 2.0f;
  no_markers.z = no_markers.g = normals(20);
  Family constant = explained_family(30);
  for (float& v : constant.z) v = 4.0f;

  for (int which = 1; which <= 2; ++which) {
    EXPECT_TRUE(orthogonal.index(which, 1.0f, 1.0f).all_zero()) << which;
    EXPECT_TRUE(single.index(which, 1.0f, 1.0f).all_zero()) << which;
    EXPECT_TRUE(no_markers.index(which, 1.0f, 1.0f).all_zero()) << which;
    EXPECT_TRUE(constant.index(which, 1.0f, 1.0f).all_zero()) << which;
  }
}

TEST_F(MASIndexTest, OnlyAlleleSumsZeroAndTwoScore) {
  // A five-allele marker (sums 0..4) drives the phenotype; it enters through its allele sum but
  // scores only at 0 and 2.
  Family f(100, 2);
  f.X = indextest::markers(100, 2);
  const auto e = normals(100);
  for (int i = 1; i <= 100; ++i) {
    f.X(i, 1) = i % 5;
    f.z[std::size_t(i - 1)] = f.g[std::size_t(i - 1)] = float(i % 5) + 0.1f * e[std::size_t(i - 1)];
  }
  const std::vector<float> M = f.score();
  const float c = M[1];  // plant 2 has allele sum 2
  EXPECT_NEAR(c, 1.0f, 0.05f);
  for (int i = 1; i <= 100; ++i) {
    const int x = i % 5;
    // Marker 2 is noise and may enter too; it moves the score by far less than c.
    EXPECT_NEAR(M[std::size_t(i - 1)], x == 2 ? c : x == 0 ? -c : 0.0f, 0.05f) << i;
  }
}

TEST_F(MASIndexTest, AConstantMolecularScoreFailsIndexOneOnly) {
  // The only marker that enters has allele sums 1 and 3, which score nothing.
  Family f(40, 1);
  const auto e = normals(40);
  for (int i = 1; i <= 40; ++i) {
    f.X(i, 1) = i % 2 ? 1 : 3;
    f.z[std::size_t(i - 1)] = f.g[std::size_t(i - 1)] = float(f.X(i, 1)) + 0.2f * e[std::size_t(i - 1)];
  }
  EXPECT_TRUE(f.index(1, 1.0f, 1.0f).all_zero());
  f.index(2, 1.0f, 1.0f);
  EXPECT_EQ(f.I, f.z);
  EXPECT_EQ(f.H, f.g);
}

}  // namespace
