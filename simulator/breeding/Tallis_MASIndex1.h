#pragma once
// Marker-assisted index 1: phenotype and molecular score combined with coefficients from the
// family's variances.

#include <cstdint>
#include <span>

#include "Bounded.h"

namespace tallis {

// X (1:n, 1:nm): the plants' marker genotypes (allele sum minus 2); g, z (1..n): genotypic and
// phenotypic values of the trait; w1 weighs the trait, w2 the molecular score M. Writes
// H(i) = b1 g(i) + b2 M(i) and I(i) = b1 z(i) + b2 M(i) with (b1, b2) = P2^-1 G2 (w1, w2); 0 for
// every plant when the regression or the inversion fails. Sets ERSET(0, 0, 0) for the rest of
// the process.
void TALLIS_MASINDEX1(int n, int nm, const brlib::Array2<std::int32_t>& X, std::span<const float> g,
                      std::span<const float> z, float w1, float w2, std::span<float> H, std::span<float> I);

}  // namespace tallis
