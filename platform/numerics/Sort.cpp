/*
 * Sorts by stably ordering an index vector, then gathers both the values and the caller's
 * permutation through that index order.
 */
#include "numerics/Sort.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "numerics/Errors.h"

namespace num {

void SVRGP(int n, const float* ra, float* rb, int* iperm) {
  begin_call();
  if (n <= 0) return;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // NaN last keeps the ordering strict and weak.
  std::stable_sort(order.begin(), order.end(), [ra](int a, int b) {
    const float x = ra[a], y = ra[b];
    if (std::isnan(x)) return false;
    return std::isnan(y) || x < y;
  });
  // Both inputs are copied first because rb may be ra and iperm is overwritten while its old
  // entries are still being read through order.
  std::vector<float> values(ra, ra + n);
  std::vector<int> perm(iperm, iperm + n);
  for (int r = 0; r < n; ++r) {
    rb[r] = values[std::size_t(order[std::size_t(r)])];
    iperm[r] = perm[std::size_t(order[std::size_t(r)])];
  }
}

}  // namespace num
