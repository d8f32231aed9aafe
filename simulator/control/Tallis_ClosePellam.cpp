#include "Tallis_ClosePellam.h"

#include "StrategySet.h"

namespace tallis {

// The result accumulators join this release when they are built.
void TALLIS_CLOSEPELLAM() { release_strategy_set(); }

}  // namespace tallis
