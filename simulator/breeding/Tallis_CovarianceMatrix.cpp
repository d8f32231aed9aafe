#include "Tallis_CovarianceMatrix.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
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

// The sums of a(i) b_m(i) for m = 0..3 in one pass over a; the caller keeps each inside 32 bits.
// Vectorises to multiply-add pairs, with wider registers where the processor has them.
[[gnu::target_clones("avx2", "default")]] void dot4(const std::int16_t* a, const std::int16_t* const b[4], std::size_t len, std::int64_t out[4]) {
  std::int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  const std::int16_t *b0 = b[0], *b1 = b[1], *b2 = b[2], *b3 = b[3];
  for (std::size_t i = 0; i < len; ++i) {
    const std::int32_t x = a[i];
    s0 += x * b0[i];
    s1 += x * b1[i];
    s2 += x * b2[i];
    s3 += x * b3[i];
  }
  out[0] += s0;
  out[1] += s1;
  out[2] += s2;
  out[3] += s3;
}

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

void marker_covariance_matrix(int n, int nm, const brlib::Array2<std::int32_t>& X, std::span<const float> z, float* c) {
  const std::size_t markers = std::size_t(std::max(nm, 0)), np = markers + 1, nn = std::size_t(std::max(n, 0));
  std::fill(c, c + np * np, 0.0f);
  if (n < 2) return;

  // The markers as short columns, if their values allow.
  const auto columns = std::make_unique_for_overwrite<std::int16_t[]>(markers * nn);
  std::int32_t lo = 0, hi = 0;
  for (int i = 1; i <= n; ++i) {
    const std::int32_t* row = X.row(i);
    for (std::size_t j = 0; j < markers; ++j) lo = std::min(lo, row[j]), hi = std::max(hi, row[j]);
  }
  // Transposed a block of plants at a time, so that each column takes a run of values at once.
  for (std::size_t i0 = 0; i0 < nn; i0 += kRowBlock) {
    const std::size_t rows = std::min(kRowBlock, nn - i0);
    const std::int32_t* block[kRowBlock];
    for (std::size_t t = 0; t < rows; ++t) block[t] = X.row(int(i0 + t) + 1);
    for (std::size_t j = 0; j < markers; ++j) {
      std::int16_t* out = columns.get() + j * nn + i0;
      for (std::size_t t = 0; t < rows; ++t) out[t] = std::int16_t(block[t][j]);
    }
  }
  if (lo < -std::numeric_limits<std::int16_t>::max() || hi > std::numeric_limits<std::int16_t>::max()) {
    // Out of the short range that the exact sums use: the general path.
    std::vector<float> reals(np * nn);
    for (int i = 1; i <= n; ++i) {
      for (std::size_t j = 0; j < markers; ++j) reals[j * nn + std::size_t(i - 1)] = float(X(i, int(j) + 1));
      reals[markers * nn + std::size_t(i - 1)] = z[std::size_t(i - 1)];
    }
    covariance_matrix(n, int(np), reals.data(), c);
    return;
  }
  // Chunks of plants whose sums of products stay inside 32 bits.
  const std::int64_t largest = std::max(-std::int64_t(lo), std::int64_t(hi));
  const std::size_t chunk = std::size_t(std::numeric_limits<std::int32_t>::max() / std::max<std::int64_t>(1, largest * largest));

  // Each marker's sums; integers are summed exactly, so the variance is ONEVARIANCE's.
  std::vector<std::int64_t> sum(markers, 0);
  std::vector<double> mean(markers);
  std::vector<std::size_t> active;
  for (std::size_t j = 0; j < markers; ++j) {
    const std::int16_t* x = columns.get() + j * nn;
    std::int64_t sum2 = 0;
    for (std::size_t i0 = 0; i0 < nn; i0 += chunk) {
      const std::size_t len = std::min(chunk, nn - i0);
      std::int32_t s1 = 0, s2 = 0;
      for (std::size_t i = i0; i < i0 + len; ++i) s1 += x[i], s2 += std::int32_t(x[i]) * x[i];
      sum[j] += s1;
      sum2 += s2;
    }
    mean[j] = double(sum[j]) / n;
    if (!(float(double(sum2) / n - mean[j] * mean[j]) < kConstantVariance)) active.push_back(j);
  }

  // Marker pairs: n S_jk - s_j s_k is exact, and so is the covariance up to one rounding.
  const std::size_t q = active.size();
  const double n2 = double(n) * double(n);
  for (std::size_t r = 0; r < q; ++r) {
    const std::int16_t* a = columns.get() + active[r] * nn;
    // Four columns at a time share each load of column r; a short last group repeats column r.
    for (std::size_t s0 = r; s0 < q; s0 += 4) {
      const std::int16_t* b[4];
      for (std::size_t m = 0; m < 4; ++m) b[m] = columns.get() + active[s0 + m < q ? s0 + m : r] * nn;
      std::int64_t cross[4] = {0, 0, 0, 0};
      for (std::size_t i0 = 0; i0 < nn; i0 += chunk) {
        const std::size_t len = std::min(chunk, nn - i0);
        const std::int16_t* bi[4] = {b[0] + i0, b[1] + i0, b[2] + i0, b[3] + i0};
        dot4(a + i0, bi, len, cross);
      }
      for (std::size_t m = 0; m < 4 && s0 + m < q; ++m) {
        const std::size_t j = active[r], k = active[s0 + m];
        const float v = float(double(std::int64_t(n) * cross[m] - sum[j] * sum[k]) / n2);
        c[j + k * np] = v;
        c[k + j * np] = v;
      }
    }
  }

  // The phenotype with every marker, each sum in plant order as ONECOVARIANCE forms it.
  if (ONEVARIANCE(n, z) < kConstantVariance) return;
  double zsum = 0.0;
  for (std::size_t i = 0; i < nn; ++i) zsum += double(z[i]);
  const double zmean = zsum / n;
  std::vector<double> acc(markers, 0.0);
  for (int i = 1; i <= n; ++i) {
    const std::int32_t* row = X.row(i);
    const double dz = double(z[std::size_t(i - 1)]) - zmean;
    for (std::size_t j = 0; j < markers; ++j) acc[j] += (double(row[j]) - mean[j]) * dz;
  }
  for (std::size_t j : active) c[j + markers * np] = c[markers + j * np] = float(acc[j] / n);
  c[markers + markers * np] = ONECOVARIANCE(n, z, n, z);
}

}  // namespace tallis
