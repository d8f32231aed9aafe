#pragma once
// The molecular score of the marker-assisted indices: a stepwise regression of the family's
// phenotypes on its marker genotypes picks the markers and their effects.

#include <cstdint>
#include <span>
#include <vector>

#include "Bounded.h"

namespace tallis {

// X (1:n, 1:nm): the plants' marker genotypes (allele sum minus 2); z(1..n) their phenotypes.
// Regresses z on the markers stepwise (entry at p 0.05, removal at p 0.10) and returns each
// plant's score: the sum over the markers in the final model of c_j for X = 2 and -c_j for X = 0.
// Empty when the regression fails: no marker enters, a constant phenotype, too few plants, no
// markers at all. Sets ERSET(0, 0, 0) for the rest of the process.
std::vector<float> molecular_score(int n, int nm, const brlib::Array2<std::int32_t>& X, std::span<const float> z);

// The start of both marker-assisted indices: checks that the arrays hold n plants and nm
// markers, sets H and I to 0 for every plant and returns the molecular score (empty when the
// regression fails, the index then staying 0).
std::vector<float> begin_marker_index(const char* routine, int n, int nm, const brlib::Array2<std::int32_t>& X,
                                      std::span<const float> g, std::span<const float> z, std::span<float> H,
                                      std::span<float> I);

}  // namespace tallis
