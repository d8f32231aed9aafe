#pragma once
// A test of the engine's job steps: a fresh working folder, a headless progress log, and the
// engine's module data released before and after through the job close-down.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine_JobData.h"
#include "Engine_Jobs.h"
#include "Engine_Log.h"
#include "GESystem.h"
#include "TempDir.h"
#include "runtime/Units.h"

namespace enginetest {

inline const std::string kVersionLine = "*** Version 2.2.04  - 27th June 2003 ***";

// The first lines of an input file up to the names flags.
inline std::string head(int genes, int ets, int traits, const std::string& flags = "0 0 0 0 0 0 0",
                        int models = 1, int seed = 0) {
  return kVersionLine + "\nout\n" + std::to_string(models) + "\n" + std::to_string(seed) + "\n" +
         std::to_string(genes) + "\n" + std::to_string(ets) + "\n" + std::to_string(traits) + "\n" + flags + "\n";
}

// ETs with equal frequencies and traits with error variances, without names.
inline std::string ets_and_traits(int ets, int traits) {
  std::string s;
  for (int e = 1; e <= ets; ++e) s += std::to_string(e) + "\n" + std::to_string(1.0 / ets) + "\n";
  for (int t = 1; t <= traits; ++t) {
    s += std::to_string(t) + "\n2 2 2\n";
    for (int e = 1; e <= ets; ++e) s += "1.0 0.0 0.0\n";
  }
  return s;
}

class EngineJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    rt::close_all();
    engine::set_progress_sink(&sink);
    sink = engine::MemoryProgressSink{};
    engine::ENGINE_CLOSEDOWN(1);
  }
  void TearDown() override {
    engine::ENGINE_CLOSEDOWN(1);
    rt::close_all();
    engine::set_progress_sink(nullptr);
  }

  // Opens the text as the job's input file and runs steps first..last until one fails.
  engine::JobStatus run_steps(const std::string& text, int last, int first = 1) {
    dir.write("job.bdl", text);
    rt::open(engine::kInputUnit, "job.bdl", rt::Status::Old);
    return run_open_steps(first, last);
  }
  engine::JobStatus run_open_steps(int first, int last) {
    engine::JobStatus status = engine::JobStatus::GoOn;
    int job_count = 1;
    for (int step = first; step <= last && status == engine::JobStatus::GoOn; ++step)
      engine::run_job_step(step, job_count, status);
    return status;
  }
  // The reading steps of a whole file: 1 to 7, 13 and 16.
  engine::JobStatus read_all(const std::string& text) {
    engine::JobStatus status = run_steps(text, 7);
    if (status == engine::JobStatus::GoOn) status = run_open_steps(13, 13);
    if (status == engine::JobStatus::GoOn) status = run_open_steps(16, 16);
    return status;
  }

  const std::string& log() const { return sink.text(); }
  // The error lines the log ends with when a job failed.
  static std::string failure(int code, int item = 0) {
    return "\r\n" + engine::engine_log_text(code, item) + engine::engine_log_text(100);
  }
  bool ends_with_failure(int code, int item = 0) const {
    const std::string tail = failure(code, item);
    return log().size() >= tail.size() && log().compare(log().size() - tail.size(), tail.size(), tail) == 0;
  }

  static brlib::GESystem& sys() { return brlib::ge_system(); }
  static engine::EngineJobData& data() { return engine::engine_job_data(); }

  testsupport::TempDir dir;
  engine::MemoryProgressSink sink;
};

}  // namespace enginetest

namespace enginetest {

// The lines of a text (LF ends) and back.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The text with line n (1-based) replaced by `replacement` (which may hold several lines, or
// none when empty and `remove` is set).
inline std::string with_line(const std::string& text, int n, const std::string& replacement, bool remove = false) {
  std::vector<std::string> lines = lines_of(text);
  std::string out;
  for (int i = 1; i <= int(lines.size()); ++i) {
    if (i == n) {
      if (!remove) out += replacement + "\n";
    } else {
      out += lines[std::size_t(i - 1)] + "\n";
    }
  }
  return out;
}

// The text with `inserted` (one or more lines) put before line n.
inline std::string before_line(const std::string& text, int n, const std::string& inserted) {
  return with_line(text, n, inserted + "\n" + lines_of(text)[std::size_t(n - 1)]);
}

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(testsupport::fixture(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace enginetest
