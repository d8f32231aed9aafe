#pragma once
// Composite traits in the value tables: the checks that a composite can be valued on a table,
// and the two kinds that each row computes from its own values (1 weighted sum, 2 weighted
// product). Kinds 3 to 5 are indices over a whole family (Tallis_FindGPValues).

#include <cstdint>

#include "StrategySet.h"
#include "Tallis_ValueTable.h"

namespace tallis {

// The composite kinds, as the strategy file numbers them.
enum class CompositeKind : std::int32_t {
  WeightedSum = 1,
  WeightedProduct = 2,
  OptimumIndex = 3,
  MarkerAssistedIndex1 = 4,
  MarkerAssistedIndex2 = 5,
};

// Ends the program with a message naming composite k (trait id 100 + k) when its kind is
// outside 1..5, when a component has no column in a table starting at first_value_column (the
// marker score without markers), or when a marker-assisted kind has fewer than two weights.
void check_composite(int k, int first_value_column);

// Column NumTraits + k of rows 1..n from each row's component values: kind 1 the sum of
// Weights(j) x value(TraitIDs(j)), kind 2 the product from 1.0 of the same terms.
void weighted_composite(int k, ValueTable& table, int n);

}  // namespace tallis
