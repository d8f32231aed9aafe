#pragma once
// Job step 18: writes the population files.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_WRITEPOPULATIONS();

}  // namespace engine
