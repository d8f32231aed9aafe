// One engine input file through a whole job, steps 1 to 20, headless: the readers, the checks,
// the build, the writers and the close-down. A failed job is a proper end; a crash, an exception
// out of the driver, a sanitizer report or an allocation over the limit is a finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "Engine_Jobs.h"
#include "Engine_Log.h"
#include "FuzzSupport.h"
#include "runtime/Units.h"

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
  for (int step = 1; step <= engine::kLastJobStep && status == engine::JobStatus::GoOn; ++step)
    engine::run_job_step(step, job_count, status);
  if (status == engine::JobStatus::Failed) engine::ENGINE_CLOSEDOWN(1);
  rt::close_all();
  // The next run starts from an empty folder but for its input.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
    std::filesystem::remove_all(entry.path());
  return 0;
}
