#pragma once
// Within-family selection: cuts a family down to the plants that a selection specification
// keeps, or empties it.

#include "Population.h"
#include "StrategySet.h"
#include "Tallis_ValueTable.h"

namespace tallis {

// values holds one row per plant of the family (its PopSize on entry). The surviving plants
// move to rows 1..s in their previous order with their alleles and parent numbers, and PopSize
// becomes s; with no survivor the family's genotypes and parents are released and PopSize is 0.
// No other part of the family record changes.
void TALLIS_WITHINFAMILYSELECTION(brlib::Population& family, int first_value_column, const ValueTable& values,
                                  const SelectionSpecification& specification);

}  // namespace tallis
