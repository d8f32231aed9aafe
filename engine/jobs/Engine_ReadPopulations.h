#pragma once
// Job steps 13 and 16: the population definitions and the diagnostic options.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_READPOPULATIONS(JobStatus& status);  // step 13
// The specified individuals of population p (creation type 3 and above).
void ENGINE_READSPECIFIED(JobStatus& status, int population);
void ENGINE_READDIAGNOSTICS(JobStatus& status);  // step 16

}  // namespace engine
