#include "Engine_CreatePopulations.h"

#include "Brlibm_CreatePopulationGF.h"
#include "Engine_JobData.h"
#include "Engine_Log.h"

namespace engine {

void ENGINE_CREATEPOPULATIONS() {
  ENGINE_LOG(0);
  ENGINE_LOG(24);
  EngineJobData& data = engine_job_data();
  for (int i = 1; i <= data.NumPopulations; ++i) {
    ENGINE_LOG(5, i);
    // Specified individuals (type 3 and above) stay as read.
    if (data.Populations(i).PopType <= 2) brlib::BRLIB_CREATEPOPULATIONGF(data.Populations(i));
  }
}

}  // namespace engine
