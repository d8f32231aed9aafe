#pragma once
// Further selection rounds from the bulk files.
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

// Further rounds of a generation whose seed source is 1: as seed source 0, but each family is
// propagated from its entry of the "bulkbefore" file (its progeny selected in the round before),
// and the selected progeny of the kept families become the "bulkbefore" entries of the next round.
void TALLIS_PROPAGATIONANDSELECTIONSS1(const brlib::Population& CrossingBlock, std::int32_t NumCrosses,
                                       const CrossParentsTable& CrossParents, Families& families,
                                       CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                       SelectionRound& Round, std::int32_t CrossFamilySize);

}  // namespace tallis
