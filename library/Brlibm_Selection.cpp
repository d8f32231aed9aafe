#include "Brlibm_Selection.h"

#include <string>

#include "Bounded.h"
#include "numerics/Random.h"
#include "numerics/Sort.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

[[noreturn]] void refuse(const std::string& what) {
  rt::stop("*** Error in Brlib_Selection *** : " + what);
}

// First rank of the middle block: ceil(n/2) - floor(nsel/2) + 1, moved back so that the block
// ends at rank n at the latest (odd n with nsel = n would otherwise reach rank n + 1).
int middle_start(int n, int nsel) {
  const int start = (n + 1) / 2 - nsel / 2 + 1;
  return start + nsel - 1 > n ? n - nsel + 1 : start;
}

}  // namespace

void BRLIB_SELECTION(std::span<const float> values, int n, std::span<int> selected, int nsel, int mode) {
  const SelectionMode kind = static_cast<SelectionMode>(mode);
  if (kind != SelectionMode::Highest && kind != SelectionMode::Lowest &&
      kind != SelectionMode::Middle && kind != SelectionMode::Random)
    return;
  if (n < 0 || values.size() < std::size_t(n)) refuse("fewer values than candidates");
  if (nsel < 0 || nsel > n) refuse("number to select outside 0..n");
  if (selected.size() < std::size_t(nsel)) refuse("output shorter than the number to select");

  // The sample is independent of the ranking: no sort is needed for it.
  if (kind == SelectionMode::Random) {
    num::RNSRI(nsel, n, selected.data());
    return;
  }

  // p(r) is the position of the candidate of rank r (1 = smallest).
  Array1<float> sorted;
  sorted.make(1, n);
  Array1<int> p;
  p.make(1, n);
  for (int j = 1; j <= n; ++j) p(j) = j;
  num::SVRGP(n, values.data(), sorted.data(), p.data());

  auto out = [&selected](int j) -> int& { return selected[std::size_t(j - 1)]; };  // out(1..nsel)
  switch (kind) {
    case SelectionMode::Highest:
      for (int j = 1; j <= nsel; ++j) out(j) = p(n + 1 - j);
      break;
    case SelectionMode::Lowest:
      for (int j = 1; j <= nsel; ++j) out(j) = p(j);
      break;
    case SelectionMode::Middle: {
      const int s = middle_start(n, nsel);
      for (int j = 1; j <= nsel; ++j) out(j) = p(s + j - 1);
      break;
    }
    case SelectionMode::Random:
      break;
  }
}

}  // namespace brlib
