#include "Tallis_ClosePellam.h"

#include "ResultAccumulators.h"
#include "StrategySet.h"

namespace tallis {

void TALLIS_CLOSEPELLAM() {
  release_strategy_set();
  release_result_accumulators();
}

}  // namespace tallis
