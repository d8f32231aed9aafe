/*
 * Keeps the job data in one static instance and records output paths.
 */
#include "Engine_JobData.h"

namespace engine {

EngineJobData& engine_job_data() {
  static EngineJobData data;
  return data;
}

std::string job_output(const std::string& path) {
  engine_job_data().Outputs.push_back(path);
  return path;
}

}  // namespace engine
