#include "Engine_Verify.h"

#include "Engine_Log.h"
#include "SystemBuild.h"

namespace engine {

void ENGINE_VERIFY(JobStatus& status) {
  ENGINE_LOG(0);
  ENGINE_LOG(17);
  // Every failing check is logged; any of them fails the job.
  for (const CheckFailure& failure : verify_ge_system()) ENGINE_CHECKREAD(1, -1, failure.code, status, failure.item);
}

}  // namespace engine
