/*
 * Job step 10 only forwards to fix_random_seed from SystemBuild.h.
 */
#include "Engine_RandomSeed.h"

#include "SystemBuild.h"

namespace engine {

// Takes no JobStatus, so this step cannot fail the job.
void ENGINE_RANDOMSEED() { fix_random_seed(); }

}  // namespace engine
