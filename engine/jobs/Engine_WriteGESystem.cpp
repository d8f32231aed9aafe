#include "Engine_WriteGESystem.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_WRITEGESYSTEM() {}

}  // namespace engine
