/*
 * Writes two log entries, then makes the G-E system's target genotypes.
 */
#include "Engine_TargetGenotypes.h"

#include "Engine_Log.h"
#include "SystemBuild.h"

namespace engine {

void ENGINE_TARGETGENOTYPES() {
  ENGINE_LOG(0);
  ENGINE_LOG(19);
  make_target_genotypes();
}

}  // namespace engine
