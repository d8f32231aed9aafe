#pragma once
// Families of plants drawn for the index tests: values by component, marker genotypes and the
// correlations between vectors that the tests judge the indices by.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Bounded.h"
#include "numerics/Random.h"

namespace indextest {

inline std::vector<float> normals(int n) {
  std::vector<float> z(static_cast<std::size_t>(n));
  num::RNNOA(n, z.data());
  return z;
}

// Marker genotypes in Hardy-Weinberg proportions at frequency 1/2: 0, 1 or 2.
inline brlib::Array2<std::int32_t> markers(int n, int nm) {
  brlib::Array2<std::int32_t> x;
  x.make(1, n, 1, nm, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= nm; ++j) {
      const int u = num::rnund1(4);
      x(i, j) = u == 1 ? 0 : u == 4 ? 2 : 1;
    }
  return x;
}

inline double correlation(std::span<const float> a, std::span<const float> b) {
  const std::size_t n = a.size();
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= double(n), mb /= double(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

}  // namespace indextest
