#include "numerics/Anova.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>

#include "numerics/Errors.h"

namespace num {
namespace {

constexpr int kMaxFactors = 10;

std::size_t marginal_size(unsigned mask, int nf, const int* levels) {
  std::size_t size = 1;
  for (int f = 0; f < nf; ++f)
    if (mask & (1u << f)) size *= std::size_t(levels[f]);
  return size;
}

// Steps the cell indices of the factors in `mask` on to the next cell; false after the last.
bool next_cell(unsigned mask, int nf, const int* levels, int* cell) {
  for (int f = nf - 1; f >= 0; --f) {
    if (!(mask & (1u << f))) continue;
    if (++cell[f] < levels[f]) return true;
    cell[f] = 0;
  }
  return false;
}

// Effects ordered by their number of factors, then lexicographically by their factor lists.
bool effect_before(unsigned a, unsigned b) {
  const int na = std::popcount(a), nb = std::popcount(b);
  if (na != nb) return na < nb;
  for (unsigned x = a, y = b; x != 0; x &= x - 1, y &= y - 1) {
    const int fa = std::countr_zero(x), fb = std::countr_zero(y);
    if (fa != fb) return fa < fb;
  }
  return false;
}

}  // namespace

std::vector<AnovaRow> ANWAY(int nf, const int* levels, const float* y, int max_order) {
  begin_call();
  if (nf < 1 || nf > kMaxFactors) {
    report_error(Severity::Terminal, "ANWAY",
                 "The number of factors " + std::to_string(nf) + " must lie in 1 to " +
                     std::to_string(kMaxFactors) + ".");
    return {};
  }
  for (int f = 0; f < nf; ++f) {
    if (levels[f] < 2) {
      report_error(Severity::Terminal, "ANWAY",
                   "Factor " + std::to_string(f + 1) + " has " + std::to_string(levels[f]) +
                       " levels; each factor needs at least 2.");
      return {};
    }
  }
  if (max_order < 1 || max_order > nf) {
    report_error(Severity::Terminal, "ANWAY",
                 "The order of interactions " + std::to_string(max_order) + " must lie in 1 to " +
                     std::to_string(nf) + ".");
    return {};
  }

  const unsigned all = (1u << nf) - 1u;
  const std::size_t nobs = marginal_size(all, nf, levels);

  // Means of every marginal table (mask 0: the grand mean). The observations come in runs over
  // the last factor; every cell still takes its observations one by one in their order.
  std::vector<std::vector<double>> means(std::size_t(all) + 1);
  for (unsigned t = 0; t <= all; ++t) means[t].assign(marginal_size(t, nf, levels), 0.0);
  const int last = nf - 1;
  const unsigned last_bit = 1u << last;
  const std::size_t run = std::size_t(levels[last]);
  // step_of[t * nf + f]: the step of factor f in marginal table t (0 when t does not hold f).
  std::vector<std::size_t> step_of((std::size_t(all) + 1) * std::size_t(nf), 0);
  for (unsigned t = 0; t <= all; ++t) {
    std::size_t step = 1;
    for (int f = nf - 1; f >= 0; --f)
      if (t & (1u << f)) {
        step_of[t * unsigned(nf) + unsigned(f)] = step;
        step *= std::size_t(levels[f]);
      }
  }
  // Tables without the last factor take a whole run into one cell: their sums run side by side.
  double run_sum[std::size_t(1) << (kMaxFactors - 1)];
  double* run_cell[std::size_t(1) << (kMaxFactors - 1)];
  int cell[kMaxFactors] = {};
  for (std::size_t start = 0; start < nobs; start += run) {
    const float* yr = y + start;
    std::size_t sums = 0;
    for (unsigned t = 0; t <= all; ++t) {
      std::size_t base = 0;
      for (int f = 0; f < last; ++f) base += std::size_t(cell[f]) * step_of[t * unsigned(nf) + unsigned(f)];
      double* m = means[t].data() + base;
      if (t & last_bit) {
        for (std::size_t r = 0; r < run; ++r) m[r] += double(yr[r]);
      } else {
        run_cell[sums] = m;
        run_sum[sums++] = *m;
      }
    }
    for (std::size_t r = 0; r < run; ++r) {
      const double v = yr[r];
      for (std::size_t k = 0; k < sums; ++k) run_sum[k] += v;
    }
    for (std::size_t k = 0; k < sums; ++k) *run_cell[k] = run_sum[k];
    next_cell(all & ~last_bit, nf, levels, cell);
  }
  for (unsigned t = 0; t <= all; ++t) {
    const double per_cell = double(nobs / means[t].size());
    for (double& m : means[t]) m /= per_cell;
  }

  std::vector<unsigned> effects;
  for (unsigned s = 1; s <= all; ++s)
    if (std::popcount(s) <= max_order) effects.push_back(s);
  std::sort(effects.begin(), effects.end(), effect_before);

  std::vector<AnovaRow> rows;
  rows.reserve(effects.size());
  for (unsigned s : effects) {
    AnovaRow row;
    row.df = 1.0;
    for (int f = 0; f < nf; ++f)
      if (s & (1u << f)) row.df *= double(levels[f] - 1);
    // The interaction effects: the marginal means centred over each factor of the effect in
    // turn. Levels that repeat each other's values centre to exactly 0, which an
    // inclusion-exclusion sum of the means would leave as rounding residue.
    std::vector<double> effect = means[s];
    for (int f = 0; f < nf; ++f) {
      if (!(s & (1u << f))) continue;
      std::size_t stride = 1;
      for (int later = f + 1; later < nf; ++later)
        if (s & (1u << later)) stride *= std::size_t(levels[later]);
      const std::size_t n = std::size_t(levels[f]);
      for (std::size_t block = 0; block < effect.size(); block += n * stride)
        for (std::size_t k = 0; k < stride; ++k) {
          double sum = 0.0;
          for (std::size_t l = 0; l < n; ++l) sum += effect[block + l * stride + k];
          const double mean = sum / double(n);
          for (std::size_t l = 0; l < n; ++l) effect[block + l * stride + k] -= mean;
        }
    }
    double sum = 0.0;
    for (double e : effect) sum += e * e;
    row.ss = double(nobs / means[s].size()) * sum;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace num
