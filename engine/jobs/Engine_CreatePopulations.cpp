#include "Engine_CreatePopulations.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_CREATEPOPULATIONS() {}

}  // namespace engine
