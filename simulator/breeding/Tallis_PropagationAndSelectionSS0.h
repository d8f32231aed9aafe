#pragma once
// Further selection rounds from the families in memory.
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

// Further rounds (2..NumRounds) of a generation whose seed source is 0: the families in memory
// are propagated, valued and selected; the kept families come back unchanged, in order.
void TALLIS_PROPAGATIONANDSELECTIONSS0(const brlib::Population& CrossingBlock, std::int32_t NumCrosses,
                                       const CrossParentsTable& CrossParents, Families& families,
                                       CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                       SelectionRound& Round, std::int32_t CrossFamilySize);

}  // namespace tallis
