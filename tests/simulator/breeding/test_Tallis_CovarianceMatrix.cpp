/*
 * Tests tallis::covariance_matrix and tallis::marker_covariance_matrix element by element against
 * tallis::ONECOVARIANCE of the same pair of columns, reading each result as a column-major square
 * matrix. The first test feeds p float columns laid end to end, including a constant column, a
 * three-valued column and a nearly constant column, and it also runs a one-plant case. The second
 * test builds integer marker columns plus the phenotype z, whose covariances form the last row and
 * column of an (nm + 1) by (nm + 1) matrix.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "IndexTestData.h"
#include "Tallis_CovarianceMatrix.h"
#include "Tallis_OneVariance.h"
#include "numerics/Random.h"

namespace {

using indextest::normals;

TEST(CovarianceMatrixTest, EveryElementIsOneCovarianceOfItsPair) {
  num::RNSET(99);
  const int n = 37, p = 6;
  std::vector<float> columns = normals(n * p);
  for (int i = 0; i < n; ++i) {
    columns[std::size_t(2 * n + i)] = 4.0f;                                    // constant
    columns[std::size_t(3 * n + i)] = float(i % 3);                            // a marker
    columns[std::size_t(4 * n + i)] = columns[std::size_t(i)] * 1e-5f + 1.0f;  // variance ~1e-10
  }
  // Every element starts at -1, so an element the call leaves unwritten fails the comparison.
  std::vector<float> c(std::size_t(p * p), -1.0f);
  tallis::covariance_matrix(n, p, columns.data(), c.data());
  // Column j of the input starts at offset j * n, and element (j, k) of the result sits at j + k *
  // p.
  auto col = [&](int j) { return std::span<const float>(columns.data() + j * n, std::size_t(n)); };
  for (int j = 0; j < p; ++j)
    for (int k = 0; k < p; ++k)
      EXPECT_EQ(c[std::size_t(j + k * p)], tallis::ONECOVARIANCE(n, col(j), n, col(k))) << j << "," << k;
  // With one plant every covariance is 0, so the call must overwrite all four elements with zeros.
  std::vector<float> one(4, -1.0f);
  tallis::covariance_matrix(1, 2, columns.data(), one.data());
  for (float v : one) EXPECT_EQ(v, 0.0f);
}

TEST(CovarianceMatrixTest, MarkerMatrixMatchesOneCovariance) {
  // Two-allele markers, a monomorphic one, one of many alleles with an unfilled locus (-2), and
  // one beyond the short range, which takes the general path.
  num::RNSET(7);
  const int n = 300, nm = 5;
  for (const bool wide : {false, true}) {
    brlib::Array2<std::int32_t> x = indextest::markers(n, nm);
    for (int i = 1; i <= n; ++i) {
      x(i, 2) = 1;
      x(i, 4) = i % 17 == 0 ? -2 : (i * 7) % 11;
      if (wide) x(i, 5) = i % 2 ? 40000 : 0;
    }
    const std::vector<float> z = normals(n);
    std::vector<float> c(std::size_t((nm + 1) * (nm + 1)), -1.0f);
    tallis::marker_covariance_matrix(n, nm, x, z, c.data());
    std::vector<std::vector<float>> v(std::size_t(nm + 1));
    for (int j = 0; j < nm; ++j)
      for (int i = 1; i <= n; ++i) v[std::size_t(j)].push_back(float(x(i, j + 1)));
    v[std::size_t(nm)] = z;
    for (int j = 0; j <= nm; ++j)
      for (int k = 0; k <= nm; ++k) {
        const float expected = tallis::ONECOVARIANCE(n, v[std::size_t(j)], n, v[std::size_t(k)]);
        const float got = c[std::size_t(j + k * (nm + 1))];
        // Pairs with the phenotype must match exactly, while marker pairs are allowed a four-ulp
        // difference.
        if (j == nm || k == nm) EXPECT_EQ(got, expected) << wide << " " << j << "," << k;
        else EXPECT_FLOAT_EQ(got, expected) << wide << " " << j << "," << k;
      }
  }
}

}  // namespace
