#include "Engine_TargetGenotypes.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_TARGETGENOTYPES() {}

}  // namespace engine
