#pragma once
// The generation operation of round 1 of the later generations.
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

// Round 1 of generations 2 and later: every family is propagated by the round's
// PropagationType from its plants, valued and selected; the families that are selected and keep
// a plant go on by the round's GenerationAdvance. CrossFamilySize (the plants of a family of the
// crossing generation) sizes the single crosses of "doublecross".
void TALLIS_PROPAGATIONANDSELECTION(const brlib::Population& CrossingBlock, std::int32_t NumCrosses,
                                    const CrossParentsTable& CrossParents, Families& families,
                                    CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                    SelectionRound& Round, std::int32_t CrossFamilySize);

// Gives back the storage that TALLIS_PROPAGATIONANDSELECTION keeps from call to call (close-down).
void release_generation_storage();

}  // namespace tallis
