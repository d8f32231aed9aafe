#include "numerics/Stepwise.h"

#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "numerics/Errors.h"

namespace num {
namespace {

constexpr const char* kRoutine = "RSTEP";

// p-values in double throughout: promoting to long double would cost much and change nothing
// that a test at 0.05 or 0.10 can see.
using DoublePolicy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

// The symmetric matrix of the regression, swept in and out one variable at a time. After the
// variables of the model are swept in, its dependent column holds their coefficients and the
// residual sum of squares, and the diagonal of a model variable holds minus its element of the
// inverse of the model's own covariance matrix.
class SweepMatrix {
public:
  SweepMatrix(int n, const float* cov, int ldcov) : n_(std::size_t(n)), a_(n_ * n_), row_(n_) {
    for (std::size_t j = 0; j < n_; ++j)
      for (std::size_t i = 0; i <= j; ++i) a_[i * n_ + j] = double(cov[i + j * std::size_t(ldcov)]);
  }

  // The matrix stays symmetric; only its upper triangle is kept.
  double at(std::size_t i, std::size_t j) const { return i <= j ? a_[i * n_ + j] : a_[j * n_ + i]; }

  // Sweeps variable k in (forward) or out (backward); the two are each other's inverse.
  void sweep(std::size_t k, bool forward) {
    for (std::size_t j = 0; j < n_; ++j) row_[j] = at(k, j);
    const double d = row_[k];
    const double sign = forward ? 1.0 : -1.0;
    for (std::size_t i = 0; i < n_; ++i) {
      const double aik = row_[i];
      if (i == k || aik == 0.0) continue;
      const double f = aik / d;
      double* ri = a_.data() + i * n_;
      for (std::size_t j = i; j < n_; ++j) ri[j] -= f * row_[j];
    }
    for (std::size_t j = 0; j < n_; ++j) {
      double& kj = j < k ? a_[j * n_ + k] : a_[k * n_ + j];
      kj = sign * row_[j] / d;
    }
    a_[k * n_ + k] = -1.0 / d;
  }

private:
  std::size_t n_;
  std::vector<double> a_;
  std::vector<double> row_;  // row k before the sweep
};

// Upper tail of the F distribution with 1 and df degrees of freedom for the statistic that a
// change `gain` of the residual sum of squares `rss` gives.
double p_value(double gain, double rss, int df) {
  if (!(gain > 0.0)) return 1.0;
  if (!(rss > 0.0)) return 0.0;
  const double f = gain / (rss / df);
  if (!std::isfinite(f)) return 0.0;
  return boost::math::ibeta(0.5 * df, 0.5, df / (df + f), DoublePolicy());
}

bool arguments_valid(int nvar, const float* cov, int ldcov, const int* level, int nobs,
                     float pin, float pout, float tol) {
  if (nvar < 2) {
    report_error(Severity::Terminal, kRoutine,
                 "The number of variables, " + std::to_string(nvar) + ", must be at least 2.");
    return false;
  }
  if (ldcov < nvar) {
    report_error(Severity::Terminal, kRoutine,
                 "The leading dimension " + std::to_string(ldcov) +
                     " must be at least the number of variables " + std::to_string(nvar) + ".");
    return false;
  }
  int dependents = 0;
  for (int i = 0; i < nvar; ++i) {
    if (level[i] == -1) {
      ++dependents;
    } else if (level[i] != 1) {
      report_error(Severity::Terminal, kRoutine,
                   "Level " + std::to_string(i + 1) + " is " + std::to_string(level[i]) +
                       "; levels must be 1 (candidate) or -1 (dependent).");
      return false;
    }
  }
  if (dependents != 1) {
    report_error(Severity::Terminal, kRoutine,
                 "Exactly one variable must have level -1; " + std::to_string(dependents) +
                     " have.");
    return false;
  }
  if (nobs < 3) {
    report_error(Severity::Terminal, kRoutine,
                 "The number of observations, " + std::to_string(nobs) +
                     ", must be at least 3 for one variable to be tested.");
    return false;
  }
  if (!(pin > 0.0f && pin <= pout && pout <= 1.0f)) {
    report_error(Severity::Terminal, kRoutine,
                 "PIN " + std::to_string(pin) + " and POUT " + std::to_string(pout) +
                     " must satisfy 0 < PIN <= POUT <= 1.");
    return false;
  }
  if (!(tol >= 0.0f && tol < 1.0f)) {
    report_error(Severity::Terminal, kRoutine,
                 "The tolerance " + std::to_string(tol) + " must lie in 0 to 1.");
    return false;
  }
  for (int j = 0; j < nvar; ++j) {
    for (int i = 0; i <= j; ++i) {
      const float c = cov[std::size_t(i) + std::size_t(j) * std::size_t(ldcov)];
      if (!std::isfinite(c) || (i == j && c < 0.0f)) {
        report_error(Severity::Terminal, kRoutine,
                     "Element (" + std::to_string(i + 1) + ", " + std::to_string(j + 1) +
                         ") of the covariance matrix is " + std::to_string(c) + ".");
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void RSTEP(int nvar, const float* cov, int ldcov, const int* level, int nobs, float pin,
           float pout, float tol, float* hist, float* coef) {
  begin_call();
  for (int i = 0; i < nvar; ++i) hist[i] = coef[i] = 0.0f;
  if (!arguments_valid(nvar, cov, ldcov, level, nobs, pin, pout, tol)) return;

  const std::size_t n = std::size_t(nvar);
  std::size_t dep = 0;
  while (level[dep] != -1) ++dep;
  if (!(cov[dep + dep * std::size_t(ldcov)] > 0.0f)) {
    report_error(Severity::Fatal, kRoutine, "The dependent variable has variance 0.");
    return;
  }

  SweepMatrix a(nvar, cov, ldcov);
  std::vector<double> variance(n);
  for (std::size_t i = 0; i < n; ++i) variance[i] = a.at(i, i);
  std::vector<bool> in_model(n, false);
  std::vector<int> history(n, 0);
  int model_size = 0;
  const double exact_fit = variance[dep] * double(std::numeric_limits<float>::epsilon());

  // With pin <= pout a variable cannot go straight back out; the bound only guards rounding.
  const int max_steps = 10 * nvar;
  for (int step = 1; step <= max_steps; ++step) {
    const double rss = a.at(dep, dep);

    // Removal: the model variable that least deserves its place. All model variables share
    // the degrees of freedom, so the smallest F has the largest p-value.
    std::size_t out = n;
    double out_gain = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      if (!in_model[j]) continue;
      const double b = a.at(j, dep);
      const double gain = b * b / -a.at(j, j);
      if (out == n || gain < out_gain) out_gain = gain, out = j;
    }
    if (out < n && p_value(out_gain, rss, nobs - 1 - model_size) >= double(pout)) {
      a.sweep(out, false);
      in_model[out] = false;
      history[out] = -step;
      --model_size;
      continue;
    }

    // Entry: the candidate that explains most of the residual, within the tolerance. Nothing
    // enters once the residual is below the 32-bit resolution of the input: the fit is exact.
    const int df = nobs - 2 - model_size;
    if (df < 1 || !(rss > exact_fit)) break;
    std::size_t in = n;
    double in_gain = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      if (k == dep || in_model[k] || !(variance[k] > 0.0)) continue;
      const double akk = a.at(k, k);
      if (!(akk > double(tol) * variance[k])) continue;
      const double c = a.at(k, dep);
      const double gain = c * c / akk;
      if (in < n && !(gain > in_gain)) continue;
      bool tolerated = true;
      for (std::size_t j = 0; j < n && tolerated; ++j) {
        if (!in_model[j]) continue;
        const double inverse_jj = -(a.at(j, j) - a.at(j, k) * a.at(k, j) / akk);
        tolerated = 1.0 > double(tol) * variance[j] * inverse_jj;
      }
      if (tolerated) in_gain = gain, in = k;
    }
    if (in == n || p_value(in_gain, rss - in_gain, df) > double(pin)) break;
    a.sweep(in, true);
    in_model[in] = true;
    history[in] = step;
    ++model_size;
  }

  if (model_size == 0) {
    report_error(Severity::Warning, kRoutine, "No variable entered the model.");
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    hist[i] = float(history[i]);
    if (in_model[i]) coef[i] = float(a.at(i, dep));
  }
}

}  // namespace num
