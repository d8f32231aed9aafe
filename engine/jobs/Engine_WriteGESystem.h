#pragma once
// Job step 17: writes the G-E system file.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_WRITEGESYSTEM();

}  // namespace engine
