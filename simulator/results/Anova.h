#pragma once
// Two-way analysis of variance and the product-moment correlation behind the ".coe" rows, both
// with divisor-n moments.

#include <span>

namespace tallis {

// Splits the variance of a NumRows x NumColumns table (stored column by column, the row index
// fastest) into its total, the variance of the row means, that of the column means and the
// remainder, floored at 0. No rows or no columns give four zeros.
void ANOVA(int NumRows, int NumColumns, std::span<const float> Values, float& VarTotal, float& VarRows,
           float& VarColumns, float& VarGbyE);

// The correlation of two vectors; 0 for vectors of different or fewer than 2 values, or when
// either is nearly constant (variance below 1e-7).
float ONECOEFFICIENT(int NumX, std::span<const float> X, int NumY, std::span<const float> Y);

}  // namespace tallis
