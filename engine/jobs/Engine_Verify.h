#pragma once
// Job step 8: verifies the G-E system input parameters.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_VERIFY(JobStatus& status);

}  // namespace engine
