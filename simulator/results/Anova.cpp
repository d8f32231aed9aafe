/*
 * Computes a two-way split of variance and a product-moment correlation. Sums are accumulated in
 * double, results are rounded to float, and every moment uses divisor n. ANOVA uses ONEVARIANCE
 * for the spread of its row means and column means. ONECOEFFICIENT uses ONEVARIANCE to reject
 * mismatched, short or nearly constant vectors, then forms the covariance from the local mean
 * helper.
 */
#include "Anova.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "Tallis_OneVariance.h"

namespace tallis {
namespace {

// A variance below this counts as constant, so the correlation returns 0 rather than dividing by a
// near-zero spread.
constexpr float kConstantVariance = 1.0e-7f;

// The mean of the first n values, summed in double.
double mean(int n, std::span<const float> x) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[std::size_t(i)];
  return s / n;
}

}  // namespace

void ANOVA(int NumRows, int NumColumns, std::span<const float> Values, float& VarTotal, float& VarRows,
           float& VarColumns, float& VarGbyE) {
  VarTotal = VarRows = VarColumns = VarGbyE = 0.0f;
  if (NumRows < 1 || NumColumns < 1) return;
  const std::size_t rows = std::size_t(NumRows), columns = std::size_t(NumColumns);
  // The table is column-major: element (i, j) sits at j*rows + i. For example, with 3 rows, row 1
  // of column 2 is index 7.
  auto value = [&](std::size_t i, std::size_t j) { return double(Values[j * rows + i]); };

  double grand = 0.0;
  for (std::size_t j = 0; j < columns; ++j)
    for (std::size_t i = 0; i < rows; ++i) grand += value(i, j);
  grand /= double(rows * columns);

  std::vector<float> row_means(rows), column_means(columns);
  for (std::size_t i = 0; i < rows; ++i) {
    double s = 0.0;
    for (std::size_t j = 0; j < columns; ++j) s += value(i, j);
    row_means[i] = float(s / NumColumns);
  }
  for (std::size_t j = 0; j < columns; ++j) {
    double s = 0.0;
    for (std::size_t i = 0; i < rows; ++i) s += value(i, j);
    column_means[j] = float(s / NumRows);
  }

  double squares = 0.0;
  for (std::size_t j = 0; j < columns; ++j)
    for (std::size_t i = 0; i < rows; ++i) squares += (value(i, j) - grand) * (value(i, j) - grand);
  // The total uses divisor rows*columns, the same divisor-n form that ONEVARIANCE applies to the
  // means.
  VarTotal = float(squares / double(rows * columns));
  VarRows = ONEVARIANCE(NumRows, row_means);
  VarColumns = ONEVARIANCE(NumColumns, column_means);
  // The interaction is what the total leaves after the row and column variances. For example,
  // total 2.0, rows 1.5 and columns 0.7 give -0.2, which is floored to 0.
  const float d = VarTotal - VarRows - VarColumns;
  VarGbyE = d >= 0.0f ? d : 0.0f;
}

float ONECOEFFICIENT(int NumX, std::span<const float> X, int NumY, std::span<const float> Y) {
  const float vx = ONEVARIANCE(NumX, X);
  const float vy = ONEVARIANCE(NumY, Y);
  // Both variances are computed first because the constancy test needs them.
  if (NumX != NumY || NumX < 2 || vx < kConstantVariance || vy < kConstantVariance) return 0.0f;
  const double mx = mean(NumX, X), my = mean(NumY, Y);
  double s = 0.0;
  for (int i = 0; i < NumX; ++i) s += (double(X[std::size_t(i)]) - mx) * (double(Y[std::size_t(i)]) - my);
  // The covariance uses divisor n to match ONEVARIANCE, so the ratio is the usual correlation,
  // within [-1, 1] up to rounding.
  const float cov = float(s / NumX);
  return cov / std::sqrt(vx * vy);
}

}  // namespace tallis
