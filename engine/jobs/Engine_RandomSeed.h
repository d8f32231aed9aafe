#pragma once
// Job step 10: fixes the G-E system random seed.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_RANDOMSEED();

}  // namespace engine
