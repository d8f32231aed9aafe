#include "Engine_RandomSeed.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_RANDOMSEED() {}

}  // namespace engine
