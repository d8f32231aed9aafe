/*
 * Checks that a composite trait can be valued on a value table, and fills the weighted-sum and
 * weighted-product composite columns one row at a time from that row's component values. The
 * checks end the program with a message naming the composite.
 */
#include "Tallis_CompositeValues.h"

#include <string>

#include "GESystem.h"
#include "runtime/Stop.h"

namespace tallis {

namespace {

// Each message names the composite by its trait id, kCompositeTraitIDBase + k.
[[noreturn]] void refuse(int k, const std::string& what) {
  rt::stop("--Composite trait " + std::to_string(kCompositeTraitIDBase + k) + ": " + what);
}

}  // namespace

void check_composite(int k, int first_value_column) {
  const CompositeTrait& composite = composite_traits().CompositeTraits(k);
  const int kind = composite.CompositeKind;
  if (kind < int(CompositeKind::WeightedSum) || kind > int(CompositeKind::MarkerAssistedIndex2))
    refuse(k, "kind " + std::to_string(kind) + " is not one of 1 to 5");
  const int num_traits = brlib::ge_system().NumTraits;
  for (int j = 1; j <= composite.NumTraitIDs; ++j) {
    const int t = composite.TraitIDs(j);
    // A component must have a column between first_value_column and NumTraits. Id 0, the marker
    // score, is refused only when the table starts at column 1, hence the note about markers; for
    // example, first_value_column 1 and t = 0 are refused with that note.
    if (t < first_value_column || t > num_traits)
      refuse(k, "component trait " + std::to_string(t) + " has no value column" +
                    (t == 0 ? " (the G-E system has no markers)" : ""));
  }
  if ((kind == int(CompositeKind::MarkerAssistedIndex1) || kind == int(CompositeKind::MarkerAssistedIndex2)) &&
      composite.NumTraitIDs < 2)
    refuse(k, "a marker-assisted index needs two components, the trait and the molecular score weight");
}

void weighted_composite(int k, ValueTable& table, int n) {
  const CompositeTrait& composite = composite_traits().CompositeTraits(k);
  // Composite k's column lies just past the trait columns; for example, NumTraits 4 and k 2 give
  // column 6.
  const int column = brlib::ge_system().NumTraits + k;
  for (int i = 1; i <= n; ++i)
    table(i, column) = weighted_composite_value(composite, [&](int t) { return table(i, t); });
}

}  // namespace tallis
