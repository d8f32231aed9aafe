// Debug file appends: the G-E system report of a 400-gene system (BRLIB_DEBUG code 2, append)
// written fifty times to one debug file. Prints the cost of the first report (empty file) and of
// the fiftieth (49 reports already there) and their ratio: an append that reads nothing of the
// file costs the same at any size, so the ratio stays near 1.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_Debug.h"
#include "Brlibm_ReadGESystem.h"
#include "FileTables.h"
#include "GESystem.h"
#include "Population.h"
#include "Text.h"

namespace {

using namespace brlib;
using Clock = std::chrono::steady_clock;

constexpr int kGenes = 400;
constexpr int kReports = 50;

// A G-E system file of kGenes additive two-allele genes on 10 chromosomes, two environment types
// and one trait.
std::string system_file() {
  std::string f = "*** Version 2.2.04  - 27th June 2003 ***\n0 0 0 0 0\n1 0\n0 0 0 0 0 0 0\n";
  f += std::to_string(kGenes) + " 2 1 0 0\n";
  f += "1\n0.5\n2\n0.5\n";
  f += "0\n0 0 0 0\n1\n" + std::to_string(kGenes) + " " + std::to_string(kGenes) + " 0 0\n";
  std::string genes, slots;
  for (int g = 1; g <= kGenes; ++g) genes += std::to_string(g) + " ", slots += "1 ";
  f += genes + "\n" + slots + "\n" + genes + "\n2 2 2\n1 0 0\n1 0 0\n";
  for (int g = 1; g <= kGenes; ++g) {
    f += std::to_string(g) + "\n" + std::to_string((g - 1) % 10 + 1) + " 0.1 2 1 1\n";
    f += "1 1 1 0 0 0 1.0 0.5 -1.0\n  2 1 0 0 0 0.5 0.0 -0.5\n";
  }
  for (int set = 0; set < 2; ++set) {
    for (int e = 1; e <= 3; ++e) f += std::string(kGenes, '1') + "\n" + std::string(kGenes, '2') + "\n";
    f += "0 0 0\n1 1 1\n";
  }
  return f;
}

double seconds_of_report() {
  const auto t0 = Clock::now();
  BRLIB_DEBUG(int(DebugReport::GESystemReport));
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_DebugAppend(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "brindle-bench-debug";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  { std::ofstream("system.ges", std::ios::binary) << system_file(); }
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  BRLIB_READGESYSTEM(std::string("system.ges"));
  file_tables().OutputBaseName = fit("bench", kFileNameLength);

  double first = 0, fiftieth = 0;
  std::uintmax_t file_bytes = 0;
  for (auto _ : state) {
    std::remove("bench.deb");
    first += seconds_of_report();
    for (int r = 2; r < kReports; ++r) BRLIB_DEBUG(int(DebugReport::GESystemReport));
    fiftieth += seconds_of_report();
    file_bytes = std::filesystem::file_size("bench.deb");
  }
  const double n = double(state.iterations());
  state.counters["first_ms"] = first / n * 1e3;
  state.counters["fiftieth_ms"] = fiftieth / n * 1e3;
  state.counters["ratio_50th_to_1st"] = fiftieth / first;
  state.counters["file_MB"] = double(file_bytes) / 1e6;
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  std::filesystem::current_path(folder.parent_path());
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DebugAppend)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
