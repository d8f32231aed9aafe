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

// The value of a composite of kind 1 or 2 from one individual's component values, value(id)
// giving the value of trait id (0 the marker score): kind 1 the sum of Weights(j) x
// value(TraitIDs(j)), kind 2 the product from 1.0 of the same terms, formed in double and rounded
// once. Any other kind (an index over a whole family) gives 0.
template <class Value>
float weighted_composite_value(const CompositeTrait& composite, Value&& value) {
  const bool product = composite.CompositeKind == int(CompositeKind::WeightedProduct);
  if (!product && composite.CompositeKind != int(CompositeKind::WeightedSum)) return 0.0f;
  double result = product ? 1.0 : 0.0;
  for (int j = 1; j <= composite.NumTraitIDs; ++j) {
    const double term = double(composite.Weights(j)) * double(value(composite.TraitIDs(j)));
    result = product ? result * term : result + term;
  }
  return float(result);
}

// Column NumTraits + k of rows 1..n from each row's component values (kinds 1 and 2).
void weighted_composite(int k, ValueTable& table, int n);

}  // namespace tallis
