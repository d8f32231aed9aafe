/*
 * Runs a batch of jobs. ENGINE_RUNJOBS walks the step numbers 0 to 20 and hands each to
 * run_job_step, which sends step 0 to ENGINE_NEXTJOB and the other steps through kStepRoutines.
 * Every exception a step raises is caught there, so a failure ends only the current job. On Failed
 * the driver runs a quiet closedown that removes the job's output files, marks the job-table entry
 * incomplete and goes back to step 0. On GoOn it moves to the next step, and after step 20 it
 * starts again at 0. On NoMoreJobs it closes the batch file and waits for the progress window. The
 * job table and the batch selection are function-local statics shared with the batch dialog and
 * the logger, and kStepRoutines and job_steps() must list the steps in the same order.
 */
#include "Engine_Jobs.h"

#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Brlibm_Closedown.h"
#include "Engine_AllelesOfInterest.h"
#include "Engine_CalculateError.h"
#include "Engine_CreatePopulations.h"
#include "Engine_Finalise.h"
#include "Engine_JobData.h"
#include "Engine_Log.h"
#include "Engine_RandomSeed.h"
#include "Engine_ReadGeneral.h"
#include "Engine_ReadGenes.h"
#include "Engine_ReadNetworks.h"
#include "Engine_ReadPopulations.h"
#include "Engine_TargetGenotypes.h"
#include "Engine_Verify.h"
#include "Engine_WriteDiagnostics.h"
#include "Engine_WriteGESystem.h"
#include "Engine_WritePopulations.h"
#include "FileTables.h"
#include "runtime/IndexFault.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace engine {

namespace {

// The part of a batch line after its last folder separator, cut to the short-name length.
std::string short_job_name(std::string_view line) {
  // Either separator counts, so "C:\runs/a.bdl" gives "a.bdl", and a line with no separator is
  // taken whole; the padded batch line's trailing blanks go before the cut to 50.
  const std::size_t cut = line.find_last_of("\\/");
  const std::string_view name = cut == std::string_view::npos ? line : line.substr(cut + 1);
  return brlib::fit(brlib::trim_right(name), kShortJobNameLength);
}

// Shared by the bad_alloc and length_error handlers, so an oversized container resize is reported
// as a memory shortage too.
constexpr const char* kNoMemory = "Not enough memory for this job";

// Logs two line-end codes and then the summary of the job-table entries used so far; the driver
// answers NoMoreJobs by closing the batch file.
void end_of_batch(int job_count, JobStatus& status) {
  status = JobStatus::NoMoreJobs;
  ENGINE_LOG(0);
  ENGINE_LOG(0);
  ENGINE_JOBSSUMMARY(job_count);
}

// The routine of a step without the job status, as a step with it.
template <void (*Routine)()>
void without_status(JobStatus&) {
  Routine();
}

// The normal end of a job: quiet 0 logs the closing lines and leaves the written files on disk.
void closedown_step(JobStatus&) { ENGINE_CLOSEDOWN(0); }

using StepRoutine = void (*)(JobStatus&);

// Steps 1 to 20 (step 0 takes the job count as well).
constexpr StepRoutine kStepRoutines[kLastJobStep + 1] = {
    nullptr,
    ENGINE_READVERSION,
    ENGINE_READGENERAL,
    ENGINE_READENVIRONMENTS,
    ENGINE_READTRAITS,
    ENGINE_READGENES,
    ENGINE_READNETWORKS,
    ENGINE_READPLUGINS,
    ENGINE_VERIFY,
    without_status<ENGINE_FINALISE>,
    without_status<ENGINE_RANDOMSEED>,
    without_status<ENGINE_TARGETGENOTYPES>,
    without_status<ENGINE_ALLELESOFINTEREST>,
    ENGINE_READPOPULATIONS,
    without_status<ENGINE_CREATEPOPULATIONS>,
    ENGINE_CALCULATEERROR,
    ENGINE_READDIAGNOSTICS,
    without_status<ENGINE_WRITEGESYSTEM>,
    without_status<ENGINE_WRITEPOPULATIONS>,
    without_status<ENGINE_WRITEDIAGNOSTICS>,
    closedown_step,
};

}  // namespace

JobTable& job_table() {
  static JobTable table;
  return table;
}

BatchSelection& batch_selection() {
  static BatchSelection selection;
  return selection;
}

// The names and flags run in the same order as kStepRoutines, and a step's name is quoted in the
// internal-fault message. TakesStatus is false for the wrapped routines and for the closedown
// step, which ignores the status it is given.
const std::array<JobStep, kLastJobStep + 1>& job_steps() {
  static const std::array<JobStep, kLastJobStep + 1> steps = {{
      {"ENGINE_NEXTJOB", true},
      {"ENGINE_READVERSION", true},
      {"ENGINE_READGENERAL", true},
      {"ENGINE_READENVIRONMENTS", true},
      {"ENGINE_READTRAITS", true},
      {"ENGINE_READGENES", true},
      {"ENGINE_READNETWORKS", true},
      {"ENGINE_READPLUGINS", true},
      {"ENGINE_VERIFY", true},
      {"ENGINE_FINALISE", false},
      {"ENGINE_RANDOMSEED", false},
      {"ENGINE_TARGETGENOTYPES", false},
      {"ENGINE_ALLELESOFINTEREST", false},
      {"ENGINE_READPOPULATIONS", true},
      {"ENGINE_CREATEPOPULATIONS", false},
      {"ENGINE_CALCULATEERROR", true},
      {"ENGINE_READDIAGNOSTICS", true},
      {"ENGINE_WRITEGESYSTEM", false},
      {"ENGINE_WRITEPOPULATIONS", false},
      {"ENGINE_WRITEDIAGNOSTICS", false},
      {"ENGINE_CLOSEDOWN", false},
  }};
  return steps;
}

// Step 0 runs outside the try block, so an exception from ENGINE_NEXTJOB reaches ENGINE_RUNJOBS
// uncaught. A step number outside 1..20 does nothing and leaves the status as it was.
void run_job_step(int step, int& job_count, JobStatus& status) {
  if (step == 0) {
    ENGINE_NEXTJOB(job_count, status);
    return;
  }
  if (step < 1 || step > kLastJobStep) return;
  // Whatever a step raises ends the job, never the batch.
  try {
    kStepRoutines[step](status);
    return;
  } catch (const rt::Fatal& e) {
    // Each handler only logs; the status is set to Failed once, after all of them.
    log_library_error(e.what());
  } catch (const rt::IndexFault& e) {
    // Not the input's fault but the program's: said so, and the job's files go as for any failure.
    log_library_error(std::string("Internal fault of the program in ") + job_steps()[std::size_t(step)].Routine +
                      ": " + e.what());
  } catch (const std::bad_alloc&) {
    // bad_alloc and length_error both derive from std::exception, so they must be caught before it
    // to get the memory text rather than the generic one.
    log_library_error(kNoMemory);
  } catch (const std::length_error&) {
    log_library_error(kNoMemory);
  } catch (const std::exception& e) {
    log_library_error(std::string("Unexpected error: ") + e.what());
  } catch (...) {
    log_library_error("Unexpected error of an unknown kind");
  }
  // Reached only when one of the handlers ran, since a step that returns normally leaves through
  // the return above.
  status = JobStatus::Failed;
}

void ENGINE_RUNJOBS() {
  ENGINE_OPENPROGRESS();
  // No jobs are counted yet; ENGINE_NEXTJOB opens the batch file only while the count is 0.
  int job_count = 0;
  int step = 0;
  while (true) {
    // Reset before every step so that a step which takes no status hands GoOn back.
    JobStatus status = JobStatus::GoOn;
    run_job_step(step, job_count, status);
    switch (status) {
      case JobStatus::Failed:
        // The quiet closedown removes the failed job's files. The range check keeps a count of 0
        // away from the table, whose indices run 1..kMaxJobs.
        ENGINE_CLOSEDOWN(1);
        if (job_count >= 1 && job_count <= kMaxJobs) job_table()(job_count).Completed = 0;
        step = 0;
        break;
      case JobStatus::NoMoreJobs:
        ENGINE_CLOSEBATCH();
        ENGINE_WAITCLOSE();
        return;
      case JobStatus::GoOn:
        // After step 20 succeeds, the next job begins at step 0.
        step = step == kLastJobStep ? 0 : step + 1;
        break;
    }
  }
}

void ENGINE_NEXTJOB(int& job_count, JobStatus& status) {
  status = JobStatus::GoOn;
  const BatchSelection& batch = batch_selection();
  // The batch file is opened only on the first call; later calls read on from where the open unit
  // stopped. A batch file that will not open ends the run with the summary of zero jobs.
  if (job_count == 0 &&
      !rt::try_open(kBatchUnit, std::string(brlib::trim_right(batch.BatchFileName)), rt::Status::Unknown)) {
    // Nothing to run: the summary of no jobs.
    end_of_batch(job_count, status);
    return;
  }
  rt::Unit& batch_unit = rt::unit(kBatchUnit);
  std::string line;
  // Blank lines name no job: they are passed over without a job entry.
  do {
    std::optional<std::string> record = batch_unit.read_record();
    if (!record) {
      end_of_batch(job_count, status);
      return;
    }
    line = brlib::fit(*record, kJobNameLength);
  } while (brlib::trim_right(line).empty());

  // The job table is full: the batch ends here, and the log says how many jobs were left.
  if (job_count >= kMaxJobs) {
    int not_run = 1;
    while (std::optional<std::string> record = batch_unit.read_record())
      if (!brlib::trim_right(*record).empty()) ++not_run;
    end_of_batch(job_count, status);
    progress_sink().append("\t" + std::to_string(not_run) + (not_run == 1 ? " job was" : " jobs were") +
                           " not run: a batch runs " + std::to_string(kMaxJobs) + " jobs at most\r\n");
    return;
  }

  ++job_count;
  JobEntry& entry = job_table()(job_count);
  // The table keeps only the short name, padded back to the full name length.
  entry.JobName = brlib::fit(short_job_name(line), kJobNameLength);
  ENGINE_LOG(0);
  ENGINE_LOG(0);
  ENGINE_LOG(2, job_count);

  // Opens the whole trimmed line as a path, and the file must already exist. On failure Completed
  // is not touched here, and the driver's failure branch sets it to 0.
  if (!rt::try_open(kInputUnit, std::string(brlib::trim_right(line)), rt::Status::Old)) {
    status = JobStatus::Failed;
    ENGINE_LOG(101);
    ENGINE_LOG(100);
    return;
  }
  // Set only once the input is open; a later failing step makes the driver reset it to 0.
  entry.Completed = 1;
}

void ENGINE_CHECKREAD(int read_status, int progress_code, int error_code, JobStatus& status, int item) {
  // Any nonzero read_status fails, whether 1, -1 or a read error code.
  if (read_status != 0) {
    ENGINE_LOG(0);
    ENGINE_LOG(error_code, item);
    ENGINE_LOG(100);
    status = JobStatus::Failed;
    return;
  }
  // Any negative progress_code logs nothing on success.
  if (progress_code >= 0) ENGINE_LOG(progress_code);
  status = JobStatus::GoOn;
}

void ENGINE_CLOSEDOWN(int quiet) {
  if (quiet == 0) {
    ENGINE_LOG(0);
    ENGINE_LOG(30);
  }
  // The G-E system record and every population's record are released before the population arrays
  // themselves are released.
  brlib::BRLIB_CLOSEDOWN(static_cast<int>(brlib::RecordPart::GESystemRecord));
  EngineJobData& data = engine_job_data();
  // The population table exists only once populations were read, so a job that failed earlier has
  // none to release.
  if (data.Populations.made()) {
    for (brlib::Population& population : data.Populations)
      brlib::BRLIB_CLOSEDOWN(static_cast<int>(brlib::RecordPart::WholePopulation), population);
    data.Populations.release();
    data.PopulationPrefixes.release();
  }
  // Reset in both modes so the next job starts with no populations.
  data.NumPopulations = 0;
  // A failed job leaves none of its files, a diagnostics file half written included.
  if (quiet == 1) {
    const brlib::FileTables& tables = brlib::file_tables();
    try {
      // The first output unit is closed before the removal loop, so the file still being written
      // is not held open when it is removed. A Fatal from the close is swallowed so that the
      // removals still run.
      if (tables.OutputUnits.made() && rt::is_open(tables.OutputUnits(0))) rt::close(tables.OutputUnits(0));
    } catch (const rt::Fatal&) {  // the file goes anyway
    }
    for (const std::string& path : data.Outputs) {
      std::error_code ignored;
      // The error_code overload keeps a missing or unremovable file from throwing; such a file is
      // simply left.
      std::filesystem::remove(path, ignored);
    }
  }
  // Cleared in both modes so the next job's list starts empty.
  data.Outputs.clear();
  if (quiet == 0) {
    ENGINE_LOG(0);
    ENGINE_LOG(31);
    ENGINE_LOG(0);
  }
  // Keep: the engine input file itself is never deleted, even when its job failed.
  rt::close(kInputUnit, rt::Disposition::Keep);
}

void ENGINE_CLOSEBATCH() {
  // Only a batch the dialog marked TempBatch is deleted; a user's own batch file is kept.
  rt::close(kBatchUnit, batch_selection().Kind == BatchKind::TempBatch ? rt::Disposition::Delete
                                                                       : rt::Disposition::Keep);
}

void ENGINE_WAITCLOSE() { progress_sink().wait_close(); }

void ENGINE_JOBSSUMMARY(int job_count) {
  ENGINE_LOG(3);
  // Also stops at kMaxJobs, so a count beyond the table never indexes past it.
  for (int i = 1; i <= job_count && i <= kMaxJobs; ++i) ENGINE_LOG(4, i);
}

}  // namespace engine
