/*
 * Drives whole batch runs of the engine through ENGINE_RUNJOBS and compares the full progress log
 * with the expected text. Each test writes input files into the fixture's directory, points the
 * global batch selection at a batch file and runs it. The test then checks the log, the sink's
 * close count, the job table and whether units are still open. A finished job's log is fixed in
 * kSampleJobLog, so a failing job shows where its text departs from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "EngineJobTest.h"
#include "Engine_Jobs.h"
#include "runtime/Units.h"

namespace {

using engine::BatchKind;

// Read once at static initialisation. Tests edit copies of it with find and replace, so the
// fragments they search for must stay in the fixture; a missing one makes find return npos and
// replace throw.
const std::string kSample = enginetest::read_fixture("engine/sample.bdl");

// The log of one sample job from its "File:" line to its last line.
const std::string kSampleJobLog =
    "\r\n\r\n\tFile: good.bdl\r\n"
    "\t\tReading G-E System filename...\r\n"
    "\t\tReading E(NK) model details...\r\n"
    "\t\tReading Environment type details...  1"
    "\r\n\t\tReading Trait details...  1"
    "\r\n\t\tReading Gene details...  1  2"
    "\r\n\t\tVerifying G-E system input parameters..."
    "\r\n\t\tFinalising G-E system parameters..."
    "\r\n\t\tCalculating Target Genotypes..."
    "\r\n\t\tCalculating Alleles of interest..."
    "\r\n\t\tReading Population(s) details...  1"
    "\r\n\t\tCreating populations...  1"
    "\r\n\t\tReading Diagnostic details..."
    "\r\n\t\tWriting G-E system file (*.ges)..."
    "\r\n\t\tWriting Population file(s) (*.pop)...  1"
    "\r\n\t\tWriting Diagnostic file (*.dgn)..."
    "\r\n\t\tClosing down parameters..."
    "\r\n\t\tFinished!\r\n";

class EngineJobsTest : public enginetest::EngineJobTest {
protected:
  // Writes the batch text under name, points the global batch selection at that file with the
  // given kind and runs every job it lists. Kind defaults to a user batch, and the first test
  // shows that kind leaves the file on disk.
  void run_batch(const std::string& lines, BatchKind kind = BatchKind::UserBatch,
                 const std::string& name = "jobs.wbl") {
    dir.write(name, lines);
    engine::BatchSelection& batch = engine::batch_selection();
    batch.BatchFileName = brlib::fit(name, engine::kBatchFileNameLength);
    batch.Kind = kind;
    engine::ENGINE_RUNJOBS();
  }
};

TEST_F(EngineJobsTest, BatchOfGoodMissingAndUnreadableJobs) {
  std::filesystem::create_directory("in");
  dir.write("in/good.bdl", kSample);
  // The traits section loses its error types: the job stops in step 4.
  std::string bad = kSample;
  // Only the first occurrence is replaced, so the steps before the traits still read correctly and
  // the job stops at trait 1.
  bad.replace(bad.find("2 2 2\n"), 6, "x\n");
  dir.write("badtraits.bdl", bad);
  // One job sits in a subdirectory, one is missing and named with a backslash, and one is in the
  // current directory. The log names each job by its file name alone, whichever separator came
  // before it.
  const std::string batch = "in/good.bdl\r\nin\\missing.bdl\r\nbadtraits.bdl\r\n";
  run_batch(batch);

  const std::string expected =
      "Processing...\r\n" + kSampleJobLog +
      "\r\n\r\n\tFile: missing.bdl\r\n"
      "\t\t* Cannot find *.BDL file!\r\n"
      "\t\t*****  Processing Error - Job Incomplete  *****\r\n"
      "\r\n\r\n\tFile: badtraits.bdl\r\n"
      "\t\tReading G-E System filename...\r\n"
      "\t\tReading E(NK) model details...\r\n"
      "\t\tReading Environment type details...  1"
      "\r\n\t\tReading Trait details...  1"
      "\r\n\t\t* Cannot read within error types for trait   1\r\n"
      "\t\t*****  Processing Error - Job Incomplete  *****\r\n"
      "\r\n\r\n\tJobs Summary...\r\n"
      "\t\tgood.bdl...\tCompleted Successfully\r\n"
      "\t\tmissing.bdl...\tIncomplete - Bad Luck!\r\n"
      "\t\tbadtraits.bdl...\tIncomplete - Bad Luck!\r\n";
  // Each job opens with two CRLFs and its File line, and a failure ends with the Job Incomplete
  // line. The summary lists every job in batch order.
  EXPECT_EQ(log(), expected);
  EXPECT_EQ(sink.times_closed(), 1);
  // The user's batch stays as it was; nothing is left open and no model is left behind.
  EXPECT_EQ(dir.read("jobs.wbl"), batch);
  EXPECT_FALSE(rt::is_open(engine::kBatchUnit));
  EXPECT_FALSE(rt::is_open(engine::kInputUnit));
  EXPECT_FALSE(sys().Genes.made());
  // Job table entries are numbered from 1 in batch order. Completed is 1 only for the job that
  // reached the end.
  EXPECT_EQ(engine::job_table()(1).Completed, 1);
  EXPECT_EQ(engine::job_table()(2).Completed, 0);
  EXPECT_EQ(engine::job_table()(3).Completed, 0);
}

TEST_F(EngineJobsTest, TemporaryBatchIsDeletedAfterTheRun) {
  dir.write("good.bdl", kSample);
  run_batch("good.bdl\r\n", BatchKind::TempBatch, "temp.wbl");
  EXPECT_EQ(log(), "Processing...\r\n" + kSampleJobLog +
                       "\r\n\r\n\tJobs Summary...\r\n\t\tgood.bdl...\tCompleted Successfully\r\n");
  EXPECT_FALSE(std::filesystem::exists("temp.wbl"));
}

TEST_F(EngineJobsTest, EmptyOrUnopenableBatchGivesTheSummaryOfNoJobs) {
  const std::string no_jobs = "Processing...\r\n\r\n\r\n\tJobs Summary...\r\n";
  run_batch("");
  EXPECT_EQ(log(), no_jobs);
  // A folder cannot be opened as the batch file.
  std::filesystem::create_directory("folder.wbl");
  // Set directly because run_batch would write a file where the folder stands; Kind keeps the
  // value from the previous run.
  engine::batch_selection().BatchFileName = brlib::fit("folder.wbl", engine::kBatchFileNameLength);
  engine::ENGINE_RUNJOBS();
  EXPECT_EQ(log(), no_jobs);
  // The sink is closed once per run, even when the batch file could not be opened.
  EXPECT_EQ(sink.times_closed(), 2);
}

TEST_F(EngineJobsTest, BlankLinesNameNoJob) {
  dir.write("good.bdl", kSample);
  // Empty and whitespace-only lines are skipped, so the summary has one entry.
  run_batch("\r\n   \r\ngood.bdl\r\n\r\n");
  EXPECT_EQ(log(), "Processing...\r\n" + kSampleJobLog +
                       "\r\n\r\n\tJobs Summary...\r\n\t\tgood.bdl...\tCompleted Successfully\r\n");
}

TEST_F(EngineJobsTest, BatchEndsAfterTheHundredthJob) {
  std::string lines;
  // None of the 101 named files exist, so every job that runs fails at once.
  for (int i = 1; i <= 101; ++i) lines += "job" + std::to_string(i) + ".bdl\n";
  run_batch(lines);
  EXPECT_EQ(log().find("job101"), std::string::npos);
  const std::string summary_end =
      "\t\tjob100.bdl...\tIncomplete - Bad Luck!\r\n\t1 job was not run: a batch runs 100 jobs at most\r\n";
  // The log must end with job 100's entry and the note counting the one job left over.
  EXPECT_EQ(log().compare(log().size() - summary_end.size(), summary_end.size(), summary_end), 0);
  EXPECT_NE(log().find("\tJobs Summary...\r\n\t\tjob1.bdl...\t"), std::string::npos);
}

TEST_F(EngineJobsTest, SecondRunNumbersItsJobsFromOne) {
  dir.write("good.bdl", kSample);
  run_batch("x.bdl\r\ny.bdl\r\n");
  // The second run's log and job table replace the first's, and entry 1 now belongs to good.bdl.
  run_batch("good.bdl\r\n");
  EXPECT_EQ(log(), "Processing...\r\n" + kSampleJobLog +
                       "\r\n\r\n\tJobs Summary...\r\n\t\tgood.bdl...\tCompleted Successfully\r\n");
  EXPECT_EQ(engine::job_table()(1).Completed, 1);
}

TEST_F(EngineJobsTest, LibraryFatalErrorFailsOnlyItsJob) {
  std::string zero = kSample;
  // Turns the first line holding only 100 into 0. The expected log shows that this is a population
  // size the library's initialisation rejects.
  zero.replace(zero.find("\n100\n"), 5, "\n0\n");
  dir.write("zero.bdl", zero);
  dir.write("good.bdl", kSample);
  run_batch("zero.bdl\r\ngood.bdl\r\n");
  EXPECT_NE(log().find("\t\tReading Population(s) details...  1\r\n"
                       "\t\t*** Error in Brlib_Initialise *** : Pop size = 0\r\n"
                       "\t\t*****  Processing Error - Job Incomplete  *****\r\n"),
            std::string::npos);
  // The library error fails zero.bdl alone; the next job still completes.
  EXPECT_NE(log().find("\t\tzero.bdl...\tIncomplete - Bad Luck!\r\n\t\tgood.bdl...\tCompleted Successfully\r\n"),
            std::string::npos);
}

TEST(EngineJobSteps, TableCallsTheStepsInOrder) {
  const auto& steps = engine::job_steps();
  const char* names[] = {"ENGINE_NEXTJOB",          "ENGINE_READVERSION",     "ENGINE_READGENERAL",
                         "ENGINE_READENVIRONMENTS", "ENGINE_READTRAITS",      "ENGINE_READGENES",
                         "ENGINE_READNETWORKS",     "ENGINE_READPLUGINS",     "ENGINE_VERIFY",
                         "ENGINE_FINALISE",         "ENGINE_RANDOMSEED",      "ENGINE_TARGETGENOTYPES",
                         "ENGINE_ALLELESOFINTEREST", "ENGINE_READPOPULATIONS", "ENGINE_CREATEPOPULATIONS",
                         "ENGINE_CALCULATEERROR",   "ENGINE_READDIAGNOSTICS", "ENGINE_WRITEGESYSTEM",
                         "ENGINE_WRITEPOPULATIONS", "ENGINE_WRITEDIAGNOSTICS", "ENGINE_CLOSEDOWN"};
  // Index s of the step table must name the s-th routine. The loop reads names up to kLastJobStep,
  // so the list must be as long as the table.
  for (int s = 0; s <= engine::kLastJobStep; ++s) EXPECT_STREQ(steps[std::size_t(s)].Routine, names[s]);
}

}  // namespace
