// A whole engine job on the large generated input (10 chromosomes of 512 genes, 2 traits, 3
// environment types, a population of 1,000 specified individuals), read, built and written as
// the job driver runs it. Prints the cost per gene of every step and, as the floor,
// the library's own read of the job's outputs (the G-E system file and the population file);
// the aim is a whole job within 3 times that read.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "EngineInputGenerator.h"
#include "Engine_Jobs.h"
#include "Population.h"
#include "runtime/Units.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const benchgen::LargeSystem kSystem;
const double kGenes = double(kSystem.genes());

struct Folder {
  Folder() : previous(fs::current_path()), path(fs::temp_directory_path() / "brindle-bench-engine-job") {
    fs::create_directories(path);
    fs::current_path(path);
    benchgen::write_engine_input(kSystem, "large.bdl");
  }
  ~Folder() {
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path previous, path;
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_EngineJob(benchmark::State& state) {
  const Folder folder;
  std::array<double, engine::kLastJobStep + 1> step_seconds{};
  // The ratio takes the best run of each: the machine's other load only ever adds time.
  double best_job = 1e300, best_read = 1e300;
  for (auto _ : state) {
    const auto job_start = Clock::now();
    rt::open(engine::kInputUnit, "large.bdl", rt::Status::Old);
    engine::JobStatus status = engine::JobStatus::GoOn;
    int job_count = 1;
    for (int step = 1; step <= engine::kLastJobStep && status == engine::JobStatus::GoOn; ++step) {
      const auto start = Clock::now();
      engine::run_job_step(step, job_count, status);
      step_seconds[std::size_t(step)] += seconds_since(start);
    }
    best_job = std::min(best_job, seconds_since(job_start));
    if (status != engine::JobStatus::GoOn) state.SkipWithError("the job failed");

    // The floor: the library's read of what the job wrote.
    state.PauseTiming();
    const auto read_start = Clock::now();
    brlib::BRLIB_READGESYSTEM(std::string("large.ges"));
    brlib::Population pop;
    brlib::BRLIB_READPOPULATION(pop, std::string("large.pop"));
    best_read = std::min(best_read, seconds_since(read_start));
    brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::WholePopulation), pop);
    brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::GESystemRecord));
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  const auto per_gene_ns = [&](double s) { return s / n / kGenes * 1e9; };
  const char* names[] = {"", "01version", "02general", "03ets", "04traits", "05genes", "06networks",
                         "07plugins", "08verify", "09finalise", "10seed", "11targets", "12interest",
                         "13populations", "14create", "15error", "16diagnostics", "17write_ges",
                         "18write_pop", "19write_dgn", "20closedown"};
  for (int step = 1; step <= engine::kLastJobStep; ++step)
    state.counters[std::string("ns_per_gene_") + names[step]] = per_gene_ns(step_seconds[std::size_t(step)]);
  state.counters["best_job_ms"] = best_job * 1e3;
  state.counters["best_library_read_ms"] = best_read * 1e3;
  state.counters["ratio_to_read"] = best_job / best_read;
}
BENCHMARK(BM_EngineJob)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
