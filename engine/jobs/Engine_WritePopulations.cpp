#include "Engine_WritePopulations.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_WRITEPOPULATIONS() {}

}  // namespace engine
