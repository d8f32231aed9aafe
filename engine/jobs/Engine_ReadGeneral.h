#pragma once
// Job steps 1 to 4: the version line and G-E output prefix, the general section, the
// environment types and the traits of the engine input file on the input unit.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_READVERSION(JobStatus& status);       // step 1
void ENGINE_READGENERAL(JobStatus& status);       // step 2, and the gene, ET and trait tables
void ENGINE_READENVIRONMENTS(JobStatus& status);  // step 3
void ENGINE_READTRAITS(JobStatus& status);        // step 4

}  // namespace engine
