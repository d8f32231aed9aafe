// One engine input file through a whole job, steps 1 to 20, headless: the readers, the checks,
// the build, the writers and the close-down. A failed job must leave no file behind, and every
// file of a completed job must read back through the model library's readers. A crash, an
// exception out of the driver, a sanitizer report or an allocation over the limit is a finding,
// as is a broken promise about the files. A plug-in's own input file is not the job's: the work
// folder holds one lookup table for the seeds that name it, and a table that is missing or does not
// fit the system is no fault of the job's files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPluginInput.h"
#include "Brlibm_ReadPopulation.h"
#include "Engine_JobData.h"
#include "Engine_Jobs.h"
#include "Engine_Log.h"
#include "FuzzSupport.h"
#include "GESystem.h"
#include "Population.h"
#include "Text.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReadPopulationsStep = 13;
constexpr int kReadDiagnosticsStep = 16;
constexpr int kWriteDiagnosticsStep = 19;

void finding(const std::string& what) {
  std::fprintf(stderr, "fuzz_engine: %s\n", what.c_str());
  std::abort();
}

// The lookup table the plug-in seeds name; it stays in the work folder from run to run.
const char* const kLookupTable = "lookup.txt";

void place_lookup_table() {
  std::error_code ec;
  if (fs::exists(kLookupTable, ec)) return;
  fs::copy_file(std::string(BRINDLE_FIXTURES_DIR) + "/lookup/lookup.txt", kLookupTable, ec);
  if (ec) finding("cannot place the lookup table: " + ec.message());
}

// The plug-ins' input read as the library's G-E system reader would, when every file they name
// is in the work folder. Only the engine's steps decide whether a job needs them, so a missing
// file or a refusal (a table that does not fit the system) is no finding.
void read_plugin_input() {
  const brlib::GESystem& sys = brlib::ge_system();
  for (int p = 1; p <= sys.NumPlugins; ++p) {
    std::error_code ec;
    if (!fs::is_regular_file(std::string(brlib::trim_right(sys.Plugins(p).PluginFile)), ec)) return;
  }
  try {
    brlib::BRLIB_READPLUGININPUT();
  } catch (const rt::Fatal&) {
  }
}

// The job's files read back, the G-E system first, then each population without drawing it:
// the message of the first the library refuses, or nothing.
std::string refusal_of_files() {
  std::string refused;
  try {
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().extension() == ".ges") {
        brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::GESystemRecord));
        brlib::read_ge_system_file(entry.path().filename().string());
        brlib::BRLIB_DEFINETPEENTITYVALUES(1);
        read_plugin_input();
      }
    for (const auto& entry : fs::directory_iterator(".")) {
      if (entry.path().extension() != ".pop") continue;
      brlib::Population population;
      brlib::BRLIB_READPOPULATION(population, entry.path().filename().string(), 1);
      brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::WholePopulation), population);
    }
  } catch (const rt::Fatal& e) {
    refused = e.what();
  }
  brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::GESystemRecord));
  rt::close_all();
  return refused;
}

// Jobs whose work alone outlasts a run's time limit in the instrumented build (thousands of
// models each reporting a population, millions of individuals to draw, thousands of models each
// updating a lookup table's values for the error variances) are slow, not wrong: they are passed
// over once their populations are read.
bool too_slow_to_fuzz() {
  const engine::EngineJobData& data = engine::engine_job_data();
  const brlib::GESystem& sys = brlib::ge_system();
  // In floating point: any number of populations of up to 2147483647 individuals adds up.
  double cells = 0;
  for (int p = 1; p <= data.NumPopulations; ++p)
    cells += double(std::max(data.Populations(p).PopSize, 0)) * std::max(sys.NumGenes, 1);
  constexpr double kBudget = 1'000'000;
  constexpr int kPluginModels = 100;
  return cells > kBudget || cells * std::max(sys.NumModels, 1) > kBudget ||
         (sys.NumPlugins > 0 && sys.NumModels > kPluginModels);
}

// A detailed G-E system report, and the populations read again for it, are written for every
// model: thousands of models make the diagnostics long (billions: terabytes), not wrong. Such jobs
// are passed over once their levels are read.
bool too_long_to_report() {
  const brlib::GESystem& sys = brlib::ge_system();
  if (engine::engine_job_data().GEDiagnosticLevel != 2) return false;
  constexpr int kModels = 1'000;
  constexpr std::int64_t kBudget = 100'000;
  return sys.NumModels > kModels ||
         double(std::max(sys.NumModels, 1)) * std::max(sys.NumGenes, 1) * std::max(sys.NumETs, 1) > kBudget;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Output names come from the input: without folder separators they stay in the work folder.
  if (std::any_of(data, data + size, [](std::uint8_t c) { return c == '/' || c == '\\'; })) return 0;
  static engine::MemoryProgressSink sink;
  engine::set_progress_sink(&sink);
  sink.open(engine::ProgressWindowSettings{});
  fuzzsupport::write_input("job.bdl", data, size);
  place_lookup_table();
  rt::open(engine::kInputUnit, "job.bdl", rt::Status::Old);
  int job_count = 1;
  engine::JobStatus status = engine::JobStatus::GoOn;
  for (int step = 1; step <= engine::kLastJobStep && status == engine::JobStatus::GoOn; ++step) {
    engine::run_job_step(step, job_count, status);
    const bool go_on = status == engine::JobStatus::GoOn;
    if ((go_on && step == kReadPopulationsStep && too_slow_to_fuzz()) ||
        (go_on && step == kReadDiagnosticsStep && too_long_to_report())) {
      engine::ENGINE_CLOSEDOWN(1);
      rt::close_all();
      return 0;
    }
    // The job reads its own files back in its last writing step and fails when the library
    // refuses one: the engine's checks should have stopped such a system with their own message
    // (a diagnostics report that needs a missing lookup table fails there too, and is no finding).
    if (step == kWriteDiagnosticsStep && status == engine::JobStatus::Failed) {
      rt::close_all();
      const std::string refused = refusal_of_files();
      if (!refused.empty()) finding("the engine built a system whose files the library refuses: " + refused);
    }
  }
  if (status == engine::JobStatus::Failed) engine::ENGINE_CLOSEDOWN(1);
  rt::close_all();

  const auto ours = [](const fs::path& file) { return file == "job.bdl" || file == kLookupTable; };
  if (status == engine::JobStatus::Failed) {
    for (const auto& entry : fs::directory_iterator("."))
      if (!ours(entry.path().filename())) finding("a failed job left " + entry.path().filename().string());
  } else {
    const std::string refused = refusal_of_files();
    if (!refused.empty()) finding("a completed job wrote a file the library refuses: " + refused);
  }
  // The next run starts from a folder that holds only its input and the lookup table.
  for (const auto& entry : fs::directory_iterator("."))
    if (!ours(entry.path().filename())) fs::remove_all(entry.path());
  return 0;
}
