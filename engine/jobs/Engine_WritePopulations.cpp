/*
 * Writes one output file for each population of the job, named from that population's output
 * prefix. ENGINE_WRITEPOPULATIONS picks the file type from the population's creation type through
 * written_type. It then calls the writer for that type. All three typed writers pass through one
 * helper, which opens the job output for the file name and writes the population in the chosen
 * format.
 */
#include "Engine_WritePopulations.h"

#include "Engine_JobData.h"
#include "Engine_Log.h"
#include "Engine_WriteGESystem.h"
#include "PopulationFile.h"

namespace engine {

namespace {

// The file name comes from entry i of the job's prefixes. So i must be the population's 1-based
// number in the job data, not an index into some other list.
void write_file(const brlib::Population& population, int i, PopFileType type) {
  write_population_file(job_output(population_file_name(engine_job_data().PopulationPrefixes(i))), population, type);
}

}  // namespace

void ENGINE_WRITEPOPALLELES(const brlib::Population& population, int i) {
  write_file(population, i, PopFileType::Alleles);
}

void ENGINE_WRITEPOPFREQUENCIES(const brlib::Population& population, int i) {
  write_file(population, i, PopFileType::Frequencies);
}

void ENGINE_WRITEPOPSPECIFIED(const brlib::Population& population, int i) {
  write_file(population, i, PopFileType::Specified);
}

void ENGINE_WRITEPOPULATIONS() {
  ENGINE_LOG(0);
  ENGINE_LOG(28);
  const EngineJobData& data = engine_job_data();
  // Populations are numbered 1 to NumPopulations. With none, the step writes only its two log
  // entries.
  for (int i = 1; i <= data.NumPopulations; ++i) {
    ENGINE_LOG(5, i);
    const brlib::Population& population = data.Populations(i);
    // Every population gets the file of the type it was created as.
    switch (written_type(population.PopType)) {
      case PopFileType::Alleles:
        ENGINE_WRITEPOPALLELES(population, i);
        break;
      case PopFileType::Frequencies:
        ENGINE_WRITEPOPFREQUENCIES(population, i);
        break;
      case PopFileType::Specified:
        ENGINE_WRITEPOPSPECIFIED(population, i);
        break;
    }
  }
}

}  // namespace engine
