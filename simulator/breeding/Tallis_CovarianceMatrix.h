#pragma once
// The covariance matrix of several variables of one family, element by element equal to
// ONECOVARIANCE of each pair, formed in one pass over the plants.

namespace tallis {

// columns holds p variables of n values each, variable j at columns[j n .. j n + n - 1];
// c (p x p, column-major) receives ONECOVARIANCE(n, x_j, n, x_k) for every pair, so a variable
// whose ONEVARIANCE is below 1.0E-7 has a row and column of zeros, its diagonal included.
void covariance_matrix(int n, int p, const float* columns, float* c);

}  // namespace tallis
