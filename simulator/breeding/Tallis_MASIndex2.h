#pragma once
// Marker-assisted index 2: phenotype and molecular score combined with the composite's weights.

#include <cstdint>
#include <span>

#include "Bounded.h"

namespace tallis {

// Arguments as TALLIS_MASINDEX1. Writes H(i) = w1 g(i) + w2 M(i) and I(i) = w1 z(i) + w2 M(i);
// 0 for every plant when the regression fails. Sets ERSET(0, 0, 0) for the rest of the process.
void TALLIS_MASINDEX2(int n, int nm, const brlib::Array2<std::int32_t>& X, std::span<const float> g,
                      std::span<const float> z, float w1, float w2, std::span<float> H, std::span<float> I);

}  // namespace tallis
