/*
 * Computes each plant's breeding objective and its optimum index. It copies the plant-by-component
 * matrices into column-major buffers, forms the phenotypic covariance matrix P and inverts it. If
 * the inversion fails, it falls back to the weighted phenotype sum. Otherwise it forms the
 * genotypic covariance G and multiplies through to the coefficients b, which weight the
 * phenotypes.
 */
#include "Tallis_OptimumIndex.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "Tallis_CovarianceMatrix.h"
#include "numerics/Errors.h"
#include "numerics/Inverse.h"
#include "runtime/Stop.h"

namespace tallis {

namespace {

// The m columns of a plants-by-components matrix, one after the other.
std::vector<float> by_component(int n, int m, const brlib::Array2<float>& v) {
  // Element (i, j) lands at (j - 1) n + (i - 1), so each component's n values are contiguous: with
  // n = 3, (2, 2) goes to index 4.
  std::vector<float> columns(std::size_t(n) * std::size_t(m));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) columns[std::size_t(j - 1) * std::size_t(n) + std::size_t(i - 1)] = v(i, j);
  return columns;
}

// out(i) := sum over j of coefficient(j) v(i, j), for every plant.
void weighted_sums(int n, int m, const brlib::Array2<float>& v, std::span<const float> coefficient,
                   std::span<float> out) {
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= m; ++j) s += double(coefficient[std::size_t(j - 1)]) * double(v(i, j));
    out[std::size_t(i - 1)] = float(s);
  }
}

}  // namespace

void TALLIS_OPTIMUMINDEX(int n, int m, const brlib::Array2<float>& g, const brlib::Array2<float>& z,
                         std::span<const float> w, std::span<float> H, std::span<float> I) {
  // Negative counts size as 0, so the span checks and buffers never see a negative length.
  const std::size_t nn = std::size_t(std::max(n, 0)), mm = std::size_t(std::max(m, 0));
  if (w.size() < mm || H.size() < nn || I.size() < nn)
    rt::stop("*** Error in Tallis_OptimumIndex : " + std::to_string(n) + " plants and " + std::to_string(m) +
             " components do not fit the arrays passed");

  weighted_sums(n, m, g, w, H);

  std::vector<float> P(mm * mm), Pinv(mm * mm);
  covariance_matrix(n, m, by_component(n, m, z).data(), P.data());
  num::ERSET(0, 0, 0);
  num::LINRG(m, P.data(), m, Pinv.data(), m);
  if (num::N1RTY(1) != 0) {
    weighted_sums(n, m, z, w, I);
    return;
  }

  std::vector<float> G(mm * mm), Q(mm * mm), b(mm);
  covariance_matrix(n, m, by_component(n, m, g).data(), G.data());
  for (std::size_t j = 0; j < mm; ++j)
    for (std::size_t k = 0; k < mm; ++k) {
      double s = 0.0;
      // Q = Pinv G, with every m by m matrix stored column-major as [row + column x m].
      for (std::size_t l = 0; l < mm; ++l) s += double(Pinv[j + l * mm]) * double(G[l + k * mm]);
      Q[j + k * mm] = float(s);
    }
  for (std::size_t j = 0; j < mm; ++j) {
    double s = 0.0;
    // b(j) = sum over k of Q(j, k) w(k), which completes b = P^-1 G w.
    for (std::size_t k = 0; k < mm; ++k) s += double(Q[j + k * mm]) * double(w[k]);
    b[j] = float(s);
  }
  weighted_sums(n, m, z, b, I);
}

}  // namespace tallis
