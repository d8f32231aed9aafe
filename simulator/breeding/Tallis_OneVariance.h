#pragma once
// Variance and covariance of vectors with divisor n, shared by the selection indices and the
// result statistics. Sums are formed in double; the results are 32-bit.

#include <span>

namespace tallis {

// Variance of x(1..n) with divisor n: (sum x^2) / n - (sum x / n)^2, not clamped at 0; 0 when
// n < 2.
float ONEVARIANCE(int n, std::span<const float> x);

// Covariance of x(1..nx) and y(1..ny) with divisor nx; 0 when nx < 2, nx differs from ny, or
// either vector's ONEVARIANCE is below 1.0E-7 (a nearly constant vector covaries with nothing).
float ONECOVARIANCE(int nx, std::span<const float> x, int ny, std::span<const float> y);

}  // namespace tallis
