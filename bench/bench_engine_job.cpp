// A whole engine job on a large generated input: 10 chromosomes of 512 genes, 2 traits, 3
// environment types and a population of 1,000 created from allele frequencies, read, built and
// written as the job driver runs it. Prints the cost per gene of every step and, as the floor,
// the library's own read of the job's outputs (the G-E system file and the population file);
// the aim is a whole job within 3 times that read.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "Engine_Jobs.h"
#include "Population.h"
#include "numerics/Random.h"
#include "runtime/Units.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kChromosomes = 10;
constexpr int kGenesPerChromosome = 512;
constexpr int kGenes = kChromosomes * kGenesPerChromosome;
constexpr int kETs = 3;
constexpr int kTraits = 2;
constexpr int kPopulation = 1000;

// The engine input file of the job: genes alternate between the traits, each with explicit
// values in every environment type; trait 1 gives heritabilities, so step 15 has work to do.
std::string generated_input() {
  std::ostringstream o;
  o << "*** Version 2.2.04  - 27th June 2003 ***\nbench\n1\n0\n" << kGenes << "\n" << kETs << "\n" << kTraits
    << "\n0 0 0 0 0 0 0\n";
  for (int e = 1; e <= kETs; ++e) o << e << "\n" << (e == 1 ? 0.4 : 0.3) << "\n";
  o << "1\n1 2 2\n";
  for (int e = 1; e <= kETs; ++e) o << "0.5 1.0 0.0\n";
  o << "2\n2 2 2\n";
  for (int e = 1; e <= kETs; ++e) o << "4.0 1.0 0.0\n";
  for (int g = 1; g <= kGenes; ++g) {
    const bool first = (g - 1) % kGenesPerChromosome == 0;
    o << g << "\n" << (g - 1) / kGenesPerChromosome + 1 << " " << (first ? "0.5" : "0.02") << " 2 1\n";
    for (int e = 1; e <= kETs; ++e) {
      if (e == 1) o << 1 + g % kTraits << " ";
      o << e << " 1 0 " << (g % 7) * 0.25 << " " << (g % 5) * 0.5 << " " << (g % 3) * 1.25 << "\n";
    }
  }
  o << "1\n1\n1\nbench\n" << kPopulation << "\n1\n";
  for (int g = 1; g <= kGenes; ++g) o << g << " 1 2 1 1 0 " << 0.1 + 0.8 * (g % 9) / 8.0 << "\n";
  o << "0 0\n";
  return o.str();
}

struct Folder {
  Folder() : previous(fs::current_path()), path(fs::temp_directory_path() / "brindle-bench-engine-job") {
    fs::create_directories(path);
    fs::current_path(path);
    std::ofstream("bench.bdl", std::ios::binary) << generated_input();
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
  num::RNSET(12345);
  std::array<double, engine::kLastJobStep + 1> step_seconds{};
  double job_seconds = 0.0, read_seconds = 0.0;
  for (auto _ : state) {
    const auto job_start = Clock::now();
    rt::open(engine::kInputUnit, "bench.bdl", rt::Status::Old);
    engine::JobStatus status = engine::JobStatus::GoOn;
    int job_count = 1;
    for (int step = 1; step <= engine::kLastJobStep && status == engine::JobStatus::GoOn; ++step) {
      const auto start = Clock::now();
      engine::run_job_step(step, job_count, status);
      step_seconds[std::size_t(step)] += seconds_since(start);
    }
    job_seconds += seconds_since(job_start);
    if (status != engine::JobStatus::GoOn) state.SkipWithError("the job failed");

    // The floor: the library's read of what the job wrote.
    state.PauseTiming();
    const auto read_start = Clock::now();
    brlib::BRLIB_READGESYSTEM(std::string("bench.ges"));
    brlib::Population pop;
    brlib::BRLIB_READPOPULATION(pop, std::string("bench.pop"));
    read_seconds += seconds_since(read_start);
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
  state.counters["job_ms"] = job_seconds / n * 1e3;
  state.counters["library_read_ms"] = read_seconds / n * 1e3;
  state.counters["ratio_to_read"] = job_seconds / read_seconds;
}
BENCHMARK(BM_EngineJob)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
