#include "Engine_WriteDiagnostics.h"

#include <optional>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Debug.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPluginInput.h"
#include "Brlibm_ReadPopulation.h"
#include "Brlibm_UpdateGESystem.h"
#include "Engine_JobData.h"
#include "Engine_Log.h"
#include "Engine_WriteGESystem.h"
#include "FileTables.h"
#include "GESystem.h"
#include "Population.h"
#include "Text.h"

namespace engine {

namespace {

constexpr int kReportPopulation = int(brlib::DebugReport::PopulationReport);
constexpr int kReportGESystem = int(brlib::DebugReport::GESystemReport);

// Reads the G-E system file back as the library's reader does, but gives the plug-ins their
// active flags before their input is read, so an inactive plug-in's input is never needed;
// without flags no plug-in's input is read at all.
void reread_ge_system(const std::string& path, const std::optional<std::vector<std::int32_t>>& active) {
  brlib::read_ge_system_file(path);
  brlib::GESystem& sys = brlib::ge_system();
  if (active)
    for (int p = 1; p <= sys.NumPlugins && std::size_t(p) <= active->size(); ++p)
      sys.Plugins(p).PluginActive = (*active)[std::size_t(p - 1)];
  brlib::BRLIB_DEFINETPEENTITYVALUES(1);
  if (active) brlib::BRLIB_READPLUGININPUT();
}

// Each population of the job read back from its file and reported.
void report_populations(EngineJobData& data) {
  for (int i = 1; i <= data.NumPopulations; ++i) {
    brlib::Population& population = data.Populations(i);
    brlib::BRLIB_READPOPULATION(population, population_file_name(data.PopulationPrefixes(i)));
    brlib::BRLIB_DEBUG(kReportPopulation, population);
  }
}

// Each population file of the job read by the library's reader and let go again (a population
// of allele frequencies is not drawn).
void read_back_populations(const EngineJobData& data) {
  for (int i = 1; i <= data.NumPopulations; ++i) {
    brlib::Population population;
    brlib::BRLIB_READPOPULATION(population, population_file_name(data.PopulationPrefixes(i)), 1);
    brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::WholePopulation), population);
  }
}

}  // namespace

void ENGINE_WRITEDIAGNOSTICS() {
  ENGINE_LOG(0);
  ENGINE_LOG(29);
  EngineJobData& data = engine_job_data();
  brlib::GESystem& sys = brlib::ge_system();
  // The G-E system file does not carry the active flags: keep every plug-in's.
  std::vector<std::int32_t> active;
  for (int p = 1; p <= sys.NumPlugins; ++p) active.push_back(sys.Plugins(p).PluginActive);

  brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::GESystemRecord));
  brlib::FileTables& tables = brlib::file_tables();
  tables.OutputBaseName = brlib::fit(data.GEOutputPrefix, brlib::kFileNameLength);
  tables.OutputExtensions(0) = brlib::fit(".dgn", brlib::kFileNameLength);
  if (data.GEDiagnosticLevel >= 1) job_output(std::string(brlib::trim_right(data.GEOutputPrefix)) + ".dgn");

  const int ge_level = data.GEDiagnosticLevel;
  const int pop_level = data.PopDiagnosticLevel;
  if (ge_level >= 1) {
    reread_ge_system(ges_file_name(data.GEOutputPrefix), active);
    brlib::BRLIB_DEBUG(kReportGESystem, nullptr, int(brlib::DebugAccess::Sequential));
  }
  bool populations_read = false;
  if (ge_level == 2) {
    for (int m = 1; m <= sys.NumModels; ++m) {
      brlib::BRLIB_UPDATEGESYSTEM();
      brlib::BRLIB_DEBUG(kReportGESystem);
      if (pop_level == 2 || (pop_level == 1 && m == 1)) {
        report_populations(data);
        populations_read = true;
      }
    }
  }
  if (ge_level == 1 && pop_level >= 1) {
    report_populations(data);
    populations_read = true;
  }

  // The job completes only with files that the library's readers take back (Tallis reads them
  // so): what the diagnostics did not read again is read here. A plug-in's own input is not one
  // of the job's files and is left unread.
  if (ge_level < 1) reread_ge_system(ges_file_name(data.GEOutputPrefix), std::nullopt);
  if (!populations_read) read_back_populations(data);
}

}  // namespace engine
