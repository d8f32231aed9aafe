#pragma once
// The covariance matrix of several variables of one family, element by element equal to
// ONECOVARIANCE of each pair, formed in one pass over the plants.

#include <cstdint>
#include <span>

#include "Bounded.h"

namespace tallis {

// columns holds p variables of n values each, variable j at columns[j n .. j n + n - 1];
// c (p x p, column-major) receives ONECOVARIANCE(n, x_j, n, x_k) for every pair, so a variable
// whose ONEVARIANCE is below 1.0E-7 has a row and column of zeros, its diagonal included.
void covariance_matrix(int n, int p, const float* columns, float* c);

// The same for the nm marker columns of X (1:n, 1:nm) followed by z(1..n), c being
// (nm + 1) x (nm + 1). The pairs of markers are summed exactly in integers and rounded once, so
// they can differ from ONECOVARIANCE's running double sums in the last bit of the 32-bit
// result; every element with z is ONECOVARIANCE's own.
void marker_covariance_matrix(int n, int nm, const brlib::Array2<std::int32_t>& X, std::span<const float> z, float* c);

}  // namespace tallis
