#pragma once
// Job step 11: target genotypes.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_TARGETGENOTYPES();

}  // namespace engine
