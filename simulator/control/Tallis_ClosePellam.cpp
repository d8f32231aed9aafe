/*
 * Frees the strategy set first, then the result accumulators and the generation and cycle storage.
 */
#include "Tallis_ClosePellam.h"

#include "ResultAccumulators.h"
#include "StrategySet.h"
#include "Tallis_OneBreedingCycle.h"
#include "Tallis_PropagationAndSelection.h"

namespace tallis {

void TALLIS_CLOSEPELLAM() {
  release_strategy_set();
  release_result_accumulators();
  release_generation_storage();
  release_cycle_storage();
}

}  // namespace tallis
