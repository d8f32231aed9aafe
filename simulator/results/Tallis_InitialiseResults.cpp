#include "Tallis_InitialiseResults.h"

#include "Tallis_FindResources.h"

namespace tallis {

// STUB: the result accumulators are not built yet; only the resources plan runs.
void TALLIS_INITIALISERESULTS() { TALLIS_FINDRESOURCES(); }

}  // namespace tallis
