#pragma once
// The job driver: runs one batch of engine input files job by job through the fixed table of
// job steps, with the job table, the batch file the batch dialog chose and the read check that
// every reader of the engine input file reports through.

#include <array>
#include <cstdint>
#include <string>

#include "Bounded.h"
#include "Text.h"

namespace engine {

// Units: the batch file for the whole run, the current job's engine input file.
inline constexpr int kBatchUnit = 15;
inline constexpr int kInputUnit = 21;

inline constexpr int kMaxJobs = 100;
inline constexpr int kJobNameLength = 500;       // a job-table name and a batch line
inline constexpr int kShortJobNameLength = 50;
inline constexpr int kBatchFileNameLength = 200;

// Shared by the driver and the steps: only step 0 sets NoMoreJobs; ENGINE_CHECKREAD sets GoOn
// or Failed.
enum class JobStatus : std::int32_t { GoOn = 0, Failed = 1, NoMoreJobs = 2 };

// One entry of the job table.
struct JobEntry {
  std::string JobName = brlib::blanks(kJobNameLength);  // holds the short job name
  std::int32_t Completed = 0;  // 1 = opened and no step failed, 0 = failed
};
using JobTable = brlib::FixedArray1<JobEntry, 1, kMaxJobs>;

// The table outlives a run: a new run overwrites entries 1 up to its own job count.
JobTable& job_table();

// What the batch dialog hands the driver before ENGINE_RUNJOBS.
enum class BatchKind : std::int32_t { UserBatch = 1, TempBatch = 2 };
struct BatchSelection {
  std::string BatchFileName = brlib::blanks(kBatchFileNameLength);
  BatchKind Kind = BatchKind::UserBatch;  // TempBatch: the file is deleted after the run
};
BatchSelection& batch_selection();

// Runs the whole batch named by batch_selection(), logging into the progress sink, and returns
// after the progress window has been closed.
void ENGINE_RUNJOBS();

// Step 0: the next batch line and its input file; job_count counts the job-table entries used.
void ENGINE_NEXTJOB(int& job_count, JobStatus& status);

// The outcome of one read (read_status 0 = success) or a forced failure (1 or -1): on failure
// logs a line end, error_code with item and the processing-error line and sets Failed; on
// success logs progress_code (none when -1) and sets GoOn. The caller returns at once on Failed.
void ENGINE_CHECKREAD(int read_status, int progress_code, int error_code, JobStatus& status, int item);

// Step 20 (quiet 0) and the release after a failed job (quiet 1): releases the G-E system and
// the population table and closes the input file.
void ENGINE_CLOSEDOWN(int quiet);

// Closes the batch file; a temporary batch file is deleted.
void ENGINE_CLOSEBATCH();

// Waits for the user to close the progress window.
void ENGINE_WAITCLOSE();

// Logs the summary of the job-table entries 1..job_count.
void ENGINE_JOBSSUMMARY(int job_count);

// The step table: step n = 0..20 with its routine's name; run_job_step calls it (step 0 with
// the job count). A step that takes no job status leaves it unchanged.
inline constexpr int kLastJobStep = 20;
struct JobStep {
  const char* Routine;
  bool TakesStatus;
};
const std::array<JobStep, kLastJobStep + 1>& job_steps();
void run_job_step(int step, int& job_count, JobStatus& status);

}  // namespace engine
