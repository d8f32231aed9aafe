#pragma once
// Balanced analysis of variance of a complete factorial layout with one observation per cell.

#include <vector>

namespace num {

struct AnovaRow {
  double df = 0.0;  // degrees of freedom
  double ss = 0.0;  // sum of squares
};

// nf factors with levels(1..nf) (each at least 2); y holds one observation per cell, the last
// factor varying fastest. The effects are every main effect and interaction of up to
// `max_order` factors (max_order = nf: all of them, the nf-factor interaction standing for the
// error), ordered by order and within an order lexicographically by factor: for 3 factors
// A, B, C: A, B, C, AB, AC, BC, ABC. Sums are formed in double.
// On an error (see Errors.h) the result is empty.
std::vector<AnovaRow> ANWAY(int nf, const int* levels, const float* y, int max_order);

}  // namespace num
