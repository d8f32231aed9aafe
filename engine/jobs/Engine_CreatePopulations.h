#pragma once
// Job step 14: creates the populations from gene frequencies.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_CREATEPOPULATIONS();

}  // namespace engine
