#include "Engine_Finalise.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_FINALISE() {}

}  // namespace engine
