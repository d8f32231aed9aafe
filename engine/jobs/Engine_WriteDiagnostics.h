#pragma once
// Job step 19: writes the diagnostics.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_WRITEDIAGNOSTICS();

}  // namespace engine
