// One engine input file through a whole job, steps 1 to 20, headless: the readers, the checks,
// the build, the writers and the close-down. A failed job must leave no file behind, and every
// file of a completed job must read back through the model library's readers. A crash, an
// exception out of the driver, a sanitizer report or an allocation over the limit is a finding,
// as is a broken promise about the files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "Engine_JobData.h"
#include "Engine_Jobs.h"
#include "Engine_Log.h"
#include "FuzzSupport.h"
#include "GESystem.h"
#include "Population.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReadPopulationsStep = 13;

void finding(const std::string& what) {
  std::fprintf(stderr, "fuzz_engine: %s\n", what.c_str());
  std::abort();
}

// The job's files read back: the G-E system first, then each population without drawing it.
void read_back() {
  try {
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().extension() == ".ges") brlib::BRLIB_READGESYSTEM(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(".")) {
      if (entry.path().extension() != ".pop") continue;
      brlib::Population population;
      brlib::BRLIB_READPOPULATION(population, entry.path().filename().string(), 1);
      brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::WholePopulation), population);
    }
  } catch (const rt::Fatal& e) {
    finding(std::string("a completed job wrote a file the library refuses: ") + e.what());
  }
  brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::GESystemRecord));
  rt::close_all();
}

// Jobs whose work alone outlasts a run's time limit in the instrumented build (thousands of
// models each reporting a population, millions of individuals to draw) are slow, not wrong: they
// are passed over once their populations are read.
bool too_slow_to_fuzz() {
  const engine::EngineJobData& data = engine::engine_job_data();
  const brlib::GESystem& sys = brlib::ge_system();
  std::int64_t cells = 0;
  for (int p = 1; p <= data.NumPopulations; ++p)
    cells += std::int64_t(std::max(data.Populations(p).PopSize, 0)) * std::max(sys.NumGenes, 1);
  constexpr std::int64_t kBudget = 1'000'000;
  return cells > kBudget || cells * std::max(sys.NumModels, 1) > kBudget;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Output names come from the input: without folder separators they stay in the work folder.
  if (std::any_of(data, data + size, [](std::uint8_t c) { return c == '/' || c == '\\'; })) return 0;
  static engine::MemoryProgressSink sink;
  engine::set_progress_sink(&sink);
  sink.open(engine::ProgressWindowSettings{});
  fuzzsupport::write_input("job.bdl", data, size);
  rt::open(engine::kInputUnit, "job.bdl", rt::Status::Old);
  int job_count = 1;
  engine::JobStatus status = engine::JobStatus::GoOn;
  // The plug-ins' own input files are not the job's: a system with plug-ins is not read back.
  bool plugins = false;
  for (int step = 1; step <= engine::kLastJobStep && status == engine::JobStatus::GoOn; ++step) {
    if (step == engine::kLastJobStep) plugins = brlib::ge_system().NumPlugins > 0;
    engine::run_job_step(step, job_count, status);
    if (step == kReadPopulationsStep && status == engine::JobStatus::GoOn && too_slow_to_fuzz()) {
      engine::ENGINE_CLOSEDOWN(1);
      rt::close_all();
      return 0;
    }
  }
  if (status == engine::JobStatus::Failed) engine::ENGINE_CLOSEDOWN(1);
  rt::close_all();

  if (status == engine::JobStatus::Failed) {
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().filename() != "job.bdl") finding("a failed job left " + entry.path().filename().string());
  } else if (!plugins) {
    read_back();
  }
  // The next run starts from an empty folder but for its input.
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  return 0;
}
