#include "Engine_WriteGESystem.h"

#include <filesystem>
#include <string>

#include "Engine_JobData.h"
#include "Engine_Log.h"
#include "GESystemFile.h"
#include "Text.h"
#include "runtime/Stop.h"

namespace engine {

namespace {

// Two populations of the job must not write one file (the second would replace the first).
void check_population_files(const EngineJobData& data) {
  for (int i = 2; i <= data.NumPopulations; ++i)
    for (int j = 1; j < i; ++j) {
      const std::string a = population_file_name(data.PopulationPrefixes(j));
      const std::string b = population_file_name(data.PopulationPrefixes(i));
      if (std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal())
        rt::stop("Populations " + std::to_string(j) + " and " + std::to_string(i) + " would both be written to '" +
                 b + "'");
    }
}

}  // namespace

std::string ges_file_name(const std::string& prefix) { return std::string(brlib::trim_right(prefix)) + ".ges"; }

std::string population_file_name(const std::string& prefix) {
  return std::string(brlib::trim_right(prefix)) + ".pop";
}

void ENGINE_WRITEGESYSTEM() {
  const EngineJobData& data = engine_job_data();
  // Checked before any file of the job is written.
  check_population_files(data);
  ENGINE_LOG(0);
  ENGINE_LOG(27);
  write_ges_file(job_output(ges_file_name(data.GEOutputPrefix)));
}

}  // namespace engine
