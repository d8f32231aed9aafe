/*
 * Builds a molecular score from markers. Stepwise regression of the phenotype on the marker
 * genotypes picks the markers, and each plant's score sums their coefficients according to its
 * genotype. begin_marker_index is the shared entry of both marker-assisted indices: it checks the
 * arrays, zeroes the outputs and returns the score, which is empty when the regression reports an
 * error.
 */
#include "Tallis_MolecularScore.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "Tallis_CovarianceMatrix.h"
#include "numerics/Errors.h"
#include "numerics/Machine.h"
#include "numerics/Stepwise.h"
#include "runtime/Stop.h"

namespace tallis {

namespace {

constexpr float kPIn = 0.05f;   // largest p-value at which a marker enters
constexpr float kPOut = 0.10f;  // smallest p-value at which a marker leaves
constexpr float kInModel = 0.9999f;

}  // namespace

std::vector<float> molecular_score(int n, int nm, const brlib::Array2<std::int32_t>& X, std::span<const float> z) {
  const std::size_t nn = std::size_t(std::max(n, 0)), markers = std::size_t(std::max(nm, 0));
  const std::size_t nvar = markers + 1;

  // The markers, then the phenotype.
  std::vector<float> C(nvar * nvar);
  // C holds the marker variables first and the phenotype last, so index markers is the phenotype.
  marker_covariance_matrix(n, nm, X, z, C.data());
  std::vector<int> level(nvar, 1);
  // Markers are candidates at level 1; the phenotype at level -1 is the variable regressed on
  // them.
  level[markers] = -1;

  std::vector<float> hist(nvar), coef(nvar);
  num::ERSET(0, 0, 0);
  num::RSTEP(int(nvar), C.data(), int(nvar), level.data(), n, kPIn, kPOut, 100.0f * num::AMACH(4), hist.data(),
             coef.data());
  // An error from the stepwise routine gives an empty score, which the index routines take as
  // failure.
  if (num::N1RTY(1) != 0) return {};

  std::vector<std::size_t> selected;
  for (std::size_t j = 0; j < markers; ++j)
    if (hist[j] >= kInModel) selected.push_back(j);
  std::vector<float> M(nn);
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (std::size_t j : selected) {
      // +c_j at allele sum 2, -c_j at 0; written without branches, which plants do not predict.
      const std::int32_t x = X(i, int(j) + 1);
      s += (double(x == 2) - double(x == 0)) * double(coef[j]);
    }
    // Worked example: one selected marker with coefficient 0.5 scores 0.5 at allele sum 2, 0 at 1
    // and -0.5 at 0.
    M[std::size_t(i - 1)] = float(s);
  }
  return M;
}

std::vector<float> begin_marker_index(const char* routine, int n, int nm, const brlib::Array2<std::int32_t>& X,
                                      std::span<const float> g, std::span<const float> z, std::span<float> H,
                                      std::span<float> I) {
  const std::size_t nn = std::size_t(std::max(n, 0));
  const bool fits = (n <= 0 || (X.extent(1) >= nn && X.extent(2) >= std::size_t(std::max(nm, 0)))) &&
                    g.size() >= nn && z.size() >= nn && H.size() >= nn && I.size() >= nn;
  if (!fits)
    rt::stop(std::string("*** Error in ") + routine + " : " + std::to_string(n) + " plants and " +
             std::to_string(nm) + " markers do not fit the arrays passed");
  // The outputs are zeroed before the regression, so any failure leaves 0 for every plant.
  std::fill_n(H.begin(), nn, 0.0f);
  std::fill_n(I.begin(), nn, 0.0f);
  return molecular_score(n, nm, X, z);
}

}  // namespace tallis
