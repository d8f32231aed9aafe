#pragma once
// The crossing-block generation.
// A generation operation runs one selection round over the families array: it fixes the test
// locations, makes the plants of every family, values them, selects within and among the
// families and, in the rounds that make a generation, advances it.

#include <cstdint>

#include "Bounded.h"
#include "Families.h"
#include "Population.h"
#include "StrategySet.h"

namespace tallis {

// Round 1 of generation 0 for a strategy without later generations: one family per
// crossing-block individual, by "clone" or "self".
void TALLIS_PROPAGATIONANDSELECTIONCB(const brlib::Population& CrossingBlock, Families& families,
                                      CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                      SelectionRound& Round);

}  // namespace tallis
