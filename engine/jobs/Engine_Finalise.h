#pragma once
// Job step 9: finalises the G-E system parameters.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_FINALISE();

}  // namespace engine
