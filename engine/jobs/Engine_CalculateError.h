#pragma once
// Job step 15: error variances from heritabilities.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_CALCULATEERROR(JobStatus& status);

}  // namespace engine
