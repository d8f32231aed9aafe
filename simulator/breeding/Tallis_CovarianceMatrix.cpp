#include "Tallis_CovarianceMatrix.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "Tallis_OneVariance.h"

namespace tallis {

namespace {

// ONECOVARIANCE treats a variable below this variance as constant.
constexpr float kConstantVariance = 1.0e-7f;

// Rows of the centred values taken together, so that each accumulator stays in a register
// while it still receives its terms in plant order.
constexpr std::size_t kRowBlock = 8;

}  // namespace

void covariance_matrix(int n, int p, const float* columns, float* c) {
  const std::size_t np = std::size_t(std::max(p, 0)), nn = std::size_t(std::max(n, 0));
  std::fill(c, c + np * np, 0.0f);
  if (n < 2) return;

  // The variables that covary with anything, and their centred values plant by plant, each
  // deviation formed as ONECOVARIANCE forms it.
  std::vector<std::size_t> active;
  for (std::size_t j = 0; j < np; ++j)
    if (!(ONEVARIANCE(n, std::span<const float>(columns + j * nn, nn)) < kConstantVariance))
      active.push_back(j);
  const std::size_t q = active.size();
  std::vector<double> d(nn * q);
  for (std::size_t r = 0; r < q; ++r) {
    const float* x = columns + active[r] * nn;
    double sum = 0.0;
    for (std::size_t i = 0; i < nn; ++i) sum += double(x[i]);
    const double mean = sum / n;
    for (std::size_t i = 0; i < nn; ++i) d[i * q + r] = double(x[i]) - mean;
  }

  // Upper triangle of the cross-products; every element sums its products in plant order.
  std::vector<double> acc(q * q, 0.0);
  for (std::size_t i0 = 0; i0 < nn; i0 += kRowBlock) {
    const std::size_t rows = std::min(kRowBlock, nn - i0);
    const double* block = d.data() + i0 * q;
    for (std::size_t r = 0; r < q; ++r) {
      double* a = acc.data() + r * q;
      for (std::size_t s = r; s < q; ++s) {
        double sum = a[s];
        for (std::size_t t = 0; t < rows; ++t) sum += block[t * q + r] * block[t * q + s];
        a[s] = sum;
      }
    }
  }
  for (std::size_t r = 0; r < q; ++r)
    for (std::size_t s = r; s < q; ++s) {
      const float v = float(acc[r * q + s] / n);
      c[active[r] + active[s] * np] = v;
      c[active[s] + active[r] * np] = v;
    }
}

}  // namespace tallis
