// The progress window on the Qt kit without a display (the program sets QT_QPA_PLATFORM to
// offscreen). The log of a job of 50,000 genes (10 chromosomes of 5,000 genes, 10 specified
// individuals) is appended piece by piece, as the job logs it, and the cost per piece is printed
// at the 1,000th and at the 50,000th piece (the aim: equal within noise). The whole job is then
// run with the window as its log against the same job with the log kept in memory (the aim:
// within 3 times), with the peak heap of each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "EngineInputGenerator.h"
#include "Engine_Jobs.h"
#include "Engine_Log.h"
#include "Engine_Resources.h"
#include "Engine_Windows.h"
#include "runtime/Units.h"
#include "winkit/qt/QtKit.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Before the kit makes its application.
const int kOffscreen = setenv("QT_QPA_PLATFORM", "offscreen", 1);

benchgen::LargeSystem system_of(int genes) {
  benchgen::LargeSystem sys;
  sys.genes_per_chromosome = genes / sys.chromosomes;
  sys.individuals = 10;
  return sys;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Folder {
  explicit Folder(int genes)
      : previous(fs::current_path()), path(fs::temp_directory_path() / "brindle-bench-engine-progress") {
    fs::create_directories(path);
    fs::current_path(path);
    benchgen::write_engine_input(system_of(genes), "large.bdl");
  }
  ~Folder() {
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path previous, path;
};

winkit::QtKit& qt_kit() {
  (void)kOffscreen;
  static winkit::QtKit kit(engine::engine_resources());
  kit.initialise();
  return kit;
}

// Keeps every piece the log appends, one string each.
class RecordingSink : public engine::ProgressSink {
public:
  void open(const engine::ProgressWindowSettings&) override { pieces.clear(); }
  void append(std::string_view text) override { pieces.emplace_back(text); }
  void wait_close() override {}
  std::vector<std::string> pieces;
};

// One job of the batch on large.bdl, steps 1 to 20, logging into the current sink.
void run_job() {
  rt::open(engine::kInputUnit, "large.bdl", rt::Status::Old);
  engine::JobStatus status = engine::JobStatus::GoOn;
  int job_count = 1;
  for (int step = 1; step <= engine::kLastJobStep && status == engine::JobStatus::GoOn; ++step)
    engine::run_job_step(step, job_count, status);
  if (status != engine::JobStatus::GoOn) throw std::runtime_error("the job failed");
}

void BM_ProgressAppend(benchmark::State& state) {
  const int genes = int(state.range(0));
  std::vector<std::string> log;
  {
    const Folder folder(genes);
    RecordingSink sink;
    engine::set_progress_sink(&sink);
    engine::ENGINE_OPENPROGRESS();
    run_job();
    engine::set_progress_sink(nullptr);
    log = std::move(sink.pieces);
  }
  const std::size_t early = 1000, late = std::size_t(genes);
  if (log.size() < late) {
    state.SkipWithError("the log is shorter than the genes");
    return;
  }
  // The mean over the 500 pieces up to each mark; the best run of each, as load only adds time.
  constexpr std::size_t kSpan = 500;
  double best_early = 1e300, best_late = 1e300;
  winkit::QtKit& kit = qt_kit();
  for (auto _ : state) {
    engine::ProgressWindow window(kit);
    window.open({});
    double early_s = 0, late_s = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const auto start = Clock::now();
      window.append(log[i]);
      const double s = seconds_since(start);
      if (i + 1 > early - kSpan && i + 1 <= early) early_s += s;
      if (i + 1 > late - kSpan && i + 1 <= late) late_s += s;
    }
    best_early = std::min(best_early, early_s / kSpan);
    best_late = std::min(best_late, late_s / kSpan);
    state.PauseTiming();
    kit.close_child_window(window.handle());
    state.ResumeTiming();
  }
  state.counters["pieces"] = double(log.size());
  state.counters["us_per_piece_at_1000"] = best_early * 1e6;
  state.counters["us_per_piece_at_" + std::to_string(genes)] = best_late * 1e6;
  state.counters["ratio_late_to_early"] = best_late / best_early;
}
BENCHMARK(BM_ProgressAppend)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowedJob(benchmark::State& state) {
  const Folder folder(int(state.range(0)));
  winkit::QtKit& kit = qt_kit();
  double best_headless = 1e300, best_windowed = 1e300;
  long long peak_headless = 0, peak_windowed = 0;
  for (auto _ : state) {
    engine::set_progress_sink(nullptr);
    long long base = benchmeasures::restart_peak();
    auto start = Clock::now();
    engine::ENGINE_OPENPROGRESS();
    run_job();
    best_headless = std::min(best_headless, seconds_since(start));
    peak_headless = std::max(peak_headless, benchmeasures::peak() - base);

    engine::ProgressWindow window(kit);
    engine::set_progress_sink(&window);
    base = benchmeasures::restart_peak();
    start = Clock::now();
    engine::ENGINE_OPENPROGRESS();
    run_job();
    best_windowed = std::min(best_windowed, seconds_since(start));
    peak_windowed = std::max(peak_windowed, benchmeasures::peak() - base);
    engine::set_progress_sink(nullptr);
    kit.close_child_window(window.handle());
  }
  state.counters["best_headless_ms"] = best_headless * 1e3;
  state.counters["best_windowed_ms"] = best_windowed * 1e3;
  state.counters["ratio_windowed_to_headless"] = best_windowed / best_headless;
  state.counters["peak_headless_MB"] = double(peak_headless) / 1e6;
  state.counters["peak_windowed_MB"] = double(peak_windowed) / 1e6;
}
BENCHMARK(BM_WindowedJob)->Arg(5120)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
