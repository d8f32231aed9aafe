// Reading a large engine input file (10 chromosomes x 512 biallelic genes, 2 traits, 3
// environment types, explicit values, one population of 1,000 specified individuals) through
// the engine's reading steps, the later steps idle. The library's readers of the G-E system
// file and the population file of the same system are the floor: each engine figure is printed
// next to its ratio to them (the aim is within 3 times).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <filesystem>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "EngineInputGenerator.h"
#include "Engine_Jobs.h"
#include "Engine_Log.h"
#include "Population.h"
#include "runtime/Units.h"

namespace {

const benchgen::LargeSystem kSystem;

// The files live in a folder of their own, made current: the library takes short names.
struct Files {
  std::string folder, bdl = "large.bdl", ges = "large.ges", pop = "large.pop";
  Files() {
    folder = (std::filesystem::temp_directory_path() / "brindle-bench-engine-read").string();
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    benchgen::write_engine_input(kSystem, bdl);
    benchgen::write_ge_system(kSystem, ges);
    benchgen::write_population(kSystem, pop);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder, ec);
  }
};

const Files& files() {
  static const Files f;
  return f;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Runs the steps on the open input file; false when one failed.
bool run_steps(std::initializer_list<int> steps) {
  engine::JobStatus status = engine::JobStatus::GoOn;
  int job_count = 1;
  for (int step : steps) {
    engine::run_job_step(step, job_count, status);
    if (status != engine::JobStatus::GoOn) return false;
  }
  return true;
}

constexpr std::initializer_list<int> kSystemSteps = {1, 2, 3, 4, 5, 6, 7};
constexpr std::initializer_list<int> kPopulationSteps = {13, 16};

// Best of a few runs of f, in seconds.
template <class F>
double best_seconds(F&& f, int runs = 3) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, seconds_since(t0));
  }
  return best;
}

// The library's own readers of the same system and population.
double library_ges_seconds() {
  static const double s = best_seconds([] {
    brlib::BRLIB_READGESYSTEM(files().ges);
    brlib::BRLIB_CLOSEDOWN(9);
  });
  return s;
}

double library_pop_seconds() {
  static const double s = [] {
    brlib::BRLIB_READGESYSTEM(files().ges);
    brlib::Population pop;
    const double t = best_seconds([&] { brlib::BRLIB_READPOPULATION(pop, files().pop); });
    brlib::BRLIB_CLOSEDOWN(7, pop);
    brlib::BRLIB_CLOSEDOWN(9);
    return t;
  }();
  return s;
}

const double kGenes = double(kSystem.genes());
const double kAlleles = double(kSystem.genes()) * 2.0 * kSystem.individuals;

enum class Part { System, Population, Whole };

// One iteration: opens the input file, times the part's steps (the system steps run untimed
// before the population steps), and releases the job.
void read_part(benchmark::State& state, Part part) {
  engine::MemoryProgressSink sink;
  engine::set_progress_sink(&sink);
  double total = 0.0;
  for (auto _ : state) {
    rt::open(engine::kInputUnit, files().bdl, rt::Status::Old);
    auto t0 = Clock::now();
    bool ok = run_steps(kSystemSteps);
    if (part == Part::Population) t0 = Clock::now();
    if (ok && part != Part::System) ok = run_steps(kPopulationSteps);
    const double elapsed = seconds_since(t0);
    if (!ok) state.SkipWithError("a reading step failed");
    state.SetIterationTime(elapsed);
    total += elapsed;
    engine::ENGINE_CLOSEDOWN(1);
  }
  engine::set_progress_sink(nullptr);
  const double per_run = total / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  double floor = 0.0;
  switch (part) {
    case Part::System:
      floor = library_ges_seconds();
      state.counters["ns/gene"] = per_run / kGenes * 1e9;
      break;
    case Part::Population:
      floor = library_pop_seconds();
      state.counters["ns/allele"] = per_run / kAlleles * 1e9;
      break;
    case Part::Whole:
      floor = library_ges_seconds() + library_pop_seconds();
      break;
  }
  state.counters["x library"] = per_run / floor;
}

// Steps 1 to 7 against the library's G-E system reader.
void BM_EngineReadSystem(benchmark::State& state) { read_part(state, Part::System); }
BENCHMARK(BM_EngineReadSystem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Steps 13 and 16 against the library's population reader.
void BM_EngineReadPopulation(benchmark::State& state) { read_part(state, Part::Population); }
BENCHMARK(BM_EngineReadPopulation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Every reading step of the file, steps 8 to 12 idle, against both library readers.
void BM_EngineReadWhole(benchmark::State& state) { read_part(state, Part::Whole); }
BENCHMARK(BM_EngineReadWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
