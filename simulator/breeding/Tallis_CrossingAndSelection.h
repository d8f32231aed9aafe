#pragma once
// The crossing generation.
// A generation operation runs one selection round over the families array: it fixes the test
// locations, makes the plants of every family, values them, selects within and among the
// families and, in the rounds that make a generation, advances it.

#include <cstdint>

#include "Bounded.h"
#include "Families.h"
#include "Population.h"
#include "StrategySet.h"
#include "Tallis_FindCrossParents.h"

namespace tallis {

// Round 1 of generation 1, the crossing generation: one family of single crosses per row of
// the cross parents table, between stocks grown from its FemaleParent and MaleParent by the
// PropagationType ("clone" or "self") of CrossingBlockRound (round 1 of generation 0).
void TALLIS_CROSSINGANDSELECTION(const brlib::Population& CrossingBlock, std::int32_t NumCrosses,
                                 const CrossParentsTable& CrossParents, Families& families,
                                 CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                 const SelectionRound& CrossingBlockRound, SelectionRound& Round);

}  // namespace tallis
