#include "Brlibm_Selection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Bounded.h"
#include "numerics/Random.h"
#include "LibraryError.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

constexpr const char* kRoutine = "Brlib_Selection";


// First rank of the middle block: ceil(n/2) - floor(nsel/2) + 1, moved back so that the block
// ends at rank n at the latest (odd n with nsel = n would otherwise reach rank n + 1).
int middle_start(int n, int nsel) {
  const int start = (n + 1) / 2 - nsel / 2 + 1;
  return start + nsel - 1 > n ? n - nsel + 1 : start;
}

// The ascending ranking of the stable sort with permutation, in which equal values keep their
// order of position and NaN values come last: a strict total order on the positions.
struct RankOrder {
  const float* values;
  bool operator()(int a, int b) const {
    const float x = values[a - 1], y = values[b - 1];
    const bool x_nan = std::isnan(x), y_nan = std::isnan(y);
    if (x_nan != y_nan) return y_nan;
    if (!x_nan && x != y) return x < y;
    return a < b;
  }
};

// The positions 1..n, to be partly ordered by rank.
Array1<int> positions(int n) {
  Array1<int> p;
  p.make(1, n);
  for (int j = 1; j <= n; ++j) p(j) = j;
  return p;
}

}  // namespace

void BRLIB_SELECTION(std::span<const float> values, int n, std::span<int> selected, int nsel, int mode) {
  const SelectionMode kind = static_cast<SelectionMode>(mode);
  if (kind != SelectionMode::Highest && kind != SelectionMode::Lowest &&
      kind != SelectionMode::Middle && kind != SelectionMode::Random)
    return;
  if (n < 0 || values.size() < std::size_t(n)) library_error(kRoutine, "fewer values than candidates");
  if (nsel < 0 || nsel > n) library_error(kRoutine, "number to select outside 0..n");
  if (selected.size() < std::size_t(nsel)) library_error(kRoutine, "output shorter than the number to select");

  // The sample is independent of the ranking: no sort is needed for it.
  if (kind == SelectionMode::Random) {
    num::RNSRI(nsel, n, selected.data());
    return;
  }

  // Partial selection by rank gives the positions that the full sort with permutation gives
  // for the ranks asked for, without sorting all n candidates for the usual few.
  const RankOrder ascending{values.data()};
  Array1<int> p = positions(n);
  int* const begin = p.data();
  int* const end = begin + n;
  auto out = [&selected](int j) -> int& { return selected[std::size_t(j - 1)]; };  // out(1..nsel)
  switch (kind) {
    case SelectionMode::Highest:  // ranks n, n - 1, ..., n + 1 - nsel
      std::partial_sort(begin, begin + nsel, end, [&](int a, int b) { return ascending(b, a); });
      for (int j = 1; j <= nsel; ++j) out(j) = p(j);
      break;
    case SelectionMode::Lowest:  // ranks 1, 2, ..., nsel
      std::partial_sort(begin, begin + nsel, end, ascending);
      for (int j = 1; j <= nsel; ++j) out(j) = p(j);
      break;
    case SelectionMode::Middle: {  // ranks s, s + 1, ..., s + nsel - 1
      const int s = middle_start(n, nsel);
      if (nsel == 0) break;
      std::nth_element(begin, begin + (s - 1), end, ascending);
      std::partial_sort(begin + (s - 1), begin + (s - 1 + nsel), end, ascending);
      for (int j = 1; j <= nsel; ++j) out(j) = p(s + j - 1);
      break;
    }
    case SelectionMode::Random:
      break;
  }
}

}  // namespace brlib
