/*
 * Plans and checks resources first, then makes every result accumulator zeroed.
 */
#include "Tallis_InitialiseResults.h"

#include "ResultAccumulators.h"
#include "Tallis_FindResources.h"

namespace tallis {

void TALLIS_INITIALISERESULTS() {
  TALLIS_FINDRESOURCES();
  make_result_accumulators();
}

}  // namespace tallis
