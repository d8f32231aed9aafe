#pragma once
// The optimum selection index of a family: the plants' phenotypic values for several component
// traits weighted so that the index best predicts the economic value of their genotypes.

#include <span>

#include "Bounded.h"

namespace tallis {

// g and z (1:n, 1:m): the genotypic and phenotypic values of the n plants for the m
// components; w(1..m) the economic weights. Writes for every plant H(i), its breeding objective
// sum_j w(j) g(i, j), and I(i), its index sum_j b(j) z(i, j) with b = P^-1 G w from the
// family's phenotypic and genotypic covariance matrices. When P cannot be inverted (a single
// plant, a constant or repeated component), I is the plain weighted sum of the phenotypes.
// Sets ERSET(0, 0, 0) for the rest of the process.
void TALLIS_OPTIMUMINDEX(int n, int m, const brlib::Array2<float>& g, const brlib::Array2<float>& z,
                         std::span<const float> w, std::span<float> H, std::span<float> I);

}  // namespace tallis
