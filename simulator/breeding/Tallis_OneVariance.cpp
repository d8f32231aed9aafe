/*
 * Computes the variance and covariance of the first n values of float vectors, summing in double
 * and returning float. The covariance first calls the variance on both vectors, which both checks
 * their lengths and rejects nearly constant vectors, and only then centres each vector on its mean
 * and sums the products.
 */
#include "Tallis_OneVariance.h"

#include <cstddef>
#include <string>

#include "runtime/Stop.h"

namespace tallis {

namespace {

// Below this variance a vector counts as constant.
constexpr float kConstantVariance = 1.0e-7f;

// A non-positive n asks for nothing, so only a positive n longer than the span stops the program.
void check_length(const char* routine, int n, std::span<const float> x) {
  if (n > 0 && x.size() < std::size_t(n))
    rt::stop(std::string("*** Error in ") + routine + " : " + std::to_string(n) + " values asked of a vector of " +
             std::to_string(x.size()));
}

double sum(int n, std::span<const float> x) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += double(x[std::size_t(i)]);
  return s;
}

}  // namespace

float ONEVARIANCE(int n, std::span<const float> x) {
  // Returning before the length check means a short or empty span is never read when n < 2.
  if (n < 2) return 0.0f;
  check_length("OneVariance", n, x);
  double s = 0.0, s2 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = double(x[std::size_t(i)]);
    s += v;
    s2 += v * v;
  }
  const double mean = s / n;
  // For x = (1, 3): s = 4, s2 = 10 and the mean is 2, giving 10 / 2 - 4 = 1.
  return float(s2 / n - mean * mean);
}

float ONECOVARIANCE(int nx, std::span<const float> x, int ny, std::span<const float> y) {
  const float vx = ONEVARIANCE(nx, x);
  const float vy = ONEVARIANCE(ny, y);
  // For nx >= 2 the two ONEVARIANCE calls have already checked both spans, because nx equals ny,
  // so the loops below read only checked lengths.
  if (nx < 2 || nx != ny || vx < kConstantVariance || vy < kConstantVariance) return 0.0f;
  const double mx = sum(nx, x) / nx;
  const double my = sum(ny, y) / ny;
  double s = 0.0;
  for (int i = 0; i < nx; ++i) s += (double(x[std::size_t(i)]) - mx) * (double(y[std::size_t(i)]) - my);
  return float(s / nx);
}

}  // namespace tallis
