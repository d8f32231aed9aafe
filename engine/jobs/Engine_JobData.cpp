#include "Engine_JobData.h"

namespace engine {

EngineJobData& engine_job_data() {
  static EngineJobData data;
  return data;
}

}  // namespace engine
