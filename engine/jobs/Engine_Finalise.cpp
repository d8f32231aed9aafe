/*
 * Logs a line end and code 18, then finalises the G-E system.
 */
#include "Engine_Finalise.h"

#include "Engine_Log.h"
#include "SystemBuild.h"

namespace engine {

void ENGINE_FINALISE() {
  ENGINE_LOG(0);
  ENGINE_LOG(18);
  finalise_ge_system();
}

}  // namespace engine
