// Whole jobs on edge-case inputs, run through the job driver: each either fails with its message
// and leaves no file behind, or completes with files that the model library's own readers take
// back. No input ends the batch.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "Bounded.h"
#include "EngineJobTest.h"
#include "Engine_Jobs.h"
#include "Engine_Log.h"
#include "IndexFaultCheck.h"
#include "Population.h"
#include "runtime/Stop.h"

namespace {

namespace fs = std::filesystem;
using enginetest::before_line;
using enginetest::with_line;

const std::string kSample = enginetest::read_fixture("engine/sample.bdl");
const std::string kExample = enginetest::read_fixture("../../examples/engine/example.bdl");

constexpr int kCompletes = 0;  // the job must complete
constexpr int kEither = -1;    // fail or complete, as long as the outcome holds

class EdgeCaseJobs : public enginetest::EngineJobTest {
protected:
  // Runs the text as the only job of a batch; true when the job completed.
  bool run_job(const std::string& text) {
    dir.write("job.bdl", text);
    dir.write("jobs.wbl", "job.bdl\n");
    engine::BatchSelection& batch = engine::batch_selection();
    batch.BatchFileName = brlib::fit("jobs.wbl", engine::kBatchFileNameLength);
    batch.Kind = engine::BatchKind::UserBatch;
    engine::ENGINE_RUNJOBS();
    return log().find("job.bdl...\tCompleted Successfully") != std::string::npos;
  }

  static std::vector<fs::path> outputs() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator("."))
      for (const char* ext : {".ges", ".pop", ".dgn"})
        if (entry.path().extension() == ext) found.push_back(entry.path());
    return found;
  }

  // Every G-E system and population file read back by the library; the failure's message when one
  // is refused.
  static std::string read_back() {
    std::string refused;
    try {
      for (const fs::path& p : outputs())
        if (p.extension() == ".ges") brlib::BRLIB_READGESYSTEM(p.filename().string());
      for (const fs::path& p : outputs()) {
        if (p.extension() != ".pop") continue;
        brlib::Population population;
        brlib::BRLIB_READPOPULATION(population, p.filename().string());
        brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::WholePopulation), population);
      }
    } catch (const rt::Fatal& e) {
      refused = e.what();
    }
    brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::GESystemRecord));
    return refused;
  }
};

struct Case {
  const char* what;
  const std::string* base;
  int line;                 // replaced by `text` (0: the base as it stands)
  std::string text;
  int code;                 // catalogue code the job fails with, or kCompletes / kEither
  int item = 0;
};

TEST_F(EdgeCaseJobs, EachJobFailsWithItsMessageOrWritesFilesTheLibraryReads) {
  const std::string prefix26(26, 'g');
  const Case cases[] = {
      {"the sample", &kSample, 0, "", kCompletes},
      {"the example", &kExample, 0, "", kCompletes},
      {"models 0", &kSample, 4, "0", 168},
      {"models -2", &kSample, 4, "-2", 168},
      {"negative G-E seed", &kSample, 5, "-7", 169},
      {"G-E seed beyond the stream", &kSample, 5, "2147483647", 169},
      {"genes 0", &kSample, 6, "0", 170},
      {"genes -1", &kSample, 6, "-1", 170},
      {"genes 1", &kSample, 6, "1", kEither},
      {"genes beyond the file", &kSample, 6, "50000000", 170},
      {"environment types 0", &kSample, 7, "0", kEither},
      {"environment types -1", &kSample, 7, "-1", kEither},
      {"environment types beyond the file", &kSample, 7, "50000000", 171},
      {"traits -1 with one environment type", &kSample, 8, "-1", kEither},
      {"traits 0", &kSample, 8, "0", kEither},
      {"traits beyond the file", &kSample, 8, "100000000", 172},
      {"trait slots beyond the traits", &kSample, 18, "1 0.5 2 100000000", 177, 1},
      {"trait slots 0", &kSample, 18, "1 0.5 2 0", kEither},
      {"trait slots -1", &kSample, 18, "1 0.5 2 -1", kEither},
      {"alleles 0", &kSample, 18, "1 0.5 0 1", kEither},
      {"alleles -1", &kSample, 18, "1 0.5 -1 1", kEither},
      {"alleles 1", &kSample, 18, "1 0.5 1 1", kEither},
      {"alleles 120", &kSample, 18, "1 0.5 120 1", kEither},
      {"network beyond the file", &kSample, 19, "1 1 2 2000000000", 140, 1},
      {"network -1", &kSample, 19, "1 1 2 -1", 140, 1},
      {"plug-in beyond the file", &kSample, 19, "1 1 3 2000000000", 140, 1},
      {"populations beyond the file", &kSample, 23, "100000000", 173},
      {"populations 0", &kSample, 23, "0", kEither},
      {"populations -1", &kSample, 23, "-1", kEither},
      {"population size -1", &kSample, 27, "-1", 176, 1},
      {"population size 0", &kSample, 27, "0", kEither},
      {"population too large to draw", &kSample, 27, "107374183", 176, 1},
      {"negative seed of a type-2 population", &kSample, 28, "2\n-7", 176, 1},
      {"type-2 population", &kSample, 28, "2\n5", kCompletes},
      {"type 0", &kSample, 28, "0", kEither},
      {"creation codes outside the defined ones", &kSample, 29, "1 7 9 5 0 0 0.5", 178, 1},
      {"the same codes, type 2", &kSample, 28, "2\n5\n1 7 9 5 0 0 0.5", 178, 1},
      {"copy of a gene beyond the system", &kSample, 29, "1 1 1 1 1 3 0.5", 178, 1},
      {"negative allele frequency", &kSample, 29, "1 1 1 1 1 0 -0.5", 178, 1},
      {"G-E prefix of 26 characters", &kSample, 3, prefix26, kCompletes},
      {"G-E prefix of 27 characters", &kSample, 3, prefix26 + "g", 167},
      {"G-E prefix of 40 characters", &kSample, 3, std::string(40, 'g'), 167},
      {"G-E prefix read as a comment", &kSample, 3, "!demo", kEither},
      {"G-E prefix with a NUL, which would end the name", &kSample, 3, std::string("de\0mo", 5), 167},
      {"G-E prefix with a tab", &kSample, 3, "de\tmo", 167},
      {"population prefix of 27 characters", &kSample, 26, prefix26 + "p", 174, 1},
      {"specified individuals beyond the file", &kExample, 108, "1000000000", 176, 3},
      {"specified individuals -1", &kExample, 108, "-1", 176, 3},
      {"specified individuals 0", &kExample, 108, "0", kEither},
      {"individual name left blank by its width", &kExample, 111, std::string(13, ' ') + "x", 179, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string text = c.line == 0 ? *c.base : with_line(*c.base, c.line, c.text);
    const bool completed = run_job(text);
    if (c.code == kCompletes) EXPECT_TRUE(completed) << c.what << "\n" << log();
    if (c.code > 0) {
      EXPECT_FALSE(completed) << c.what;
      EXPECT_NE(log().find(engine::engine_log_text(c.code, c.item)), std::string::npos) << c.what << "\n" << log();
    }
    if (completed) {
      EXPECT_FALSE(outputs().empty()) << c.what;
      EXPECT_EQ(read_back(), "") << c.what;
    } else {
      EXPECT_TRUE(outputs().empty()) << c.what;
    }
    TearDown();
    for (const fs::path& p : outputs()) fs::remove(p);
  }
}

TEST_F(EdgeCaseJobs, PopulationNamesThatReadAsCommentsFailTheirJob) {
  const std::string named = with_line(kSample, 9, "1 1 0 0 0 0 1");
  const struct {
    std::string name;
    bool completes;
  } cases[] = {{"Base", true}, {"!Base", false}, {"   ", false}, {"", false}};
  for (const auto& c : cases) {
    SetUp();
    const bool completed = run_job(before_line(named, 27, c.name));
    EXPECT_EQ(completed, c.completes) << c.name << "\n" << log();
    if (completed) EXPECT_EQ(read_back(), "") << c.name;
    if (!completed) EXPECT_TRUE(log().find(engine::engine_log_text(175, 1)) != std::string::npos) << log();
    TearDown();
    for (const fs::path& p : outputs()) fs::remove(p);
  }
}

// A negative trait count once ended the program from the finalising step, and with a marker gene
// it met an index outside the target values, which have no marker set to hold: the job completes
// with files the library reads, and the next job runs.
TEST_F(EdgeCaseJobs, ANegativeTraitCountWithAMarkerGeneEndsNoBatch) {
  // No trait records, and gene 1 a marker locus without trait slots in place of the trait's gene.
  std::string negative = with_line(kSample, 8, "-1");
  for (int line = 13; line <= 16; ++line) negative = with_line(negative, 13, "", true);
  negative = with_line(negative, 14, "1 0.5 2 0");
  negative = with_line(negative, 15, "0 -1");
  EXPECT_TRUE(run_job(negative)) << log();
  EXPECT_EQ(read_back(), "");

  SetUp();
  dir.write("negative.bdl", negative);
  dir.write("good.bdl", kSample);
  dir.write("jobs.wbl", "negative.bdl\ngood.bdl\n");
  engine::batch_selection().BatchFileName = brlib::fit("jobs.wbl", engine::kBatchFileNameLength);
  engine::ENGINE_RUNJOBS();
  EXPECT_NE(log().find("good.bdl...\tCompleted Successfully"), std::string::npos) << log();
}

// An index outside its table is the program's fault, not the input's: the job fails naming the
// step as faulty, its files go as for any failed job, and the batch goes on.
TEST_F(EdgeCaseJobs, AnIndexFaultFailsItsJobAsAnInternalFault) {
  // Meets the fault once, in the step that writes the populations, after the G-E system file.
  class FaultingSink : public engine::MemoryProgressSink {
  public:
    void append(std::string_view text) override {
      engine::MemoryProgressSink::append(text);
      if (!met && text.find("Writing Population file(s)") != std::string_view::npos) {
        met = true;
        brlib::Array1<int> none;
        none(1);
      }
    }
    bool met = false;
  } faulting;
  engine::set_progress_sink(&faulting);
  testsupport::expect_index_faults(1);
  dir.write("faulty.bdl", kSample);
  dir.write("good.bdl", kExample);
  dir.write("jobs.wbl", "faulty.bdl\ngood.bdl\n");
  engine::batch_selection().BatchFileName = brlib::fit("jobs.wbl", engine::kBatchFileNameLength);
  engine::ENGINE_RUNJOBS();
  const std::string& text = faulting.text();
  const std::string internal = "Internal fault of the program in ENGINE_WRITEPOPULATIONS: index 1 outside 1..0";
  EXPECT_NE(text.find(internal), std::string::npos) << text;
  EXPECT_NE(text.find("faulty.bdl...\tIncomplete - Bad Luck!"), std::string::npos) << text;
  EXPECT_NE(text.find("good.bdl...\tCompleted Successfully"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists("demo.ges") || fs::exists("base.pop"));
  EXPECT_TRUE(fs::exists("example.ges"));
  engine::set_progress_sink(&sink);
}

// A job completes only with files that the library's readers take back, whatever its
// diagnostics read again: a file spoiled after it was written fails the job in its last writing
// step with the reader's message, and the job's files go.
TEST_F(EdgeCaseJobs, AJobWhoseFilesDoNotReadBackFails) {
  const struct {
    std::string levels;  // G-E system and population diagnostic levels
    const char* spoiled;
  } cases[] = {
      {"0 0", "demo.ges"}, {"0 0", "base.pop"}, {"1 0", "base.pop"}, {"2 0", "base.pop"}, {"0 2", "base.pop"},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string text = with_line(kSample, 31, c.levels);
    ASSERT_EQ(run_steps(text, 18), engine::JobStatus::GoOn) << log();
    const std::string kept = dir.read(c.spoiled);
    // The first line that holds a number after the header gets a word in its place.
    dir.write(c.spoiled, kept.substr(0, kept.find('\n') + 1) + "spoiled\r\n");
    EXPECT_EQ(run_open_steps(19, 19), engine::JobStatus::Failed) << c.levels << " " << c.spoiled << "\n" << log();
    EXPECT_NE(log().find(c.spoiled), std::string::npos) << log();
    engine::ENGINE_CLOSEDOWN(1);
    EXPECT_TRUE(outputs().empty()) << c.levels << " " << c.spoiled;
    TearDown();
  }
  // Unspoiled, each completes.
  for (const auto& c : cases) {
    SetUp();
    EXPECT_TRUE(run_job(with_line(kSample, 31, c.levels))) << c.levels << "\n" << log();
    TearDown();
    for (const fs::path& p : outputs()) fs::remove(p);
  }
}

// Chromosome numbers that fuzzing found: a gene 1 on chromosome 100000000 once had the finalising
// build a record for every number below it (gigabytes, a minute) before a later step failed the
// job; chromosome 200 for six genes once completed a job whose G-E system file the library then
// refused. The first fails in verification, the batch goes on, and the second completes.
TEST_F(EdgeCaseJobs, ChromosomeNumbersAreHeldToOneRuleBeforeTheySizeAnything) {
  // The sample's two genes (the rule gives two genes chromosomes up to 100002): the job completes
  // or fails naming the gene.
  const struct {
    const char *gene1, *gene2;
    int failing_gene;  // 0: completes
  } rows[] = {
      {"1000 0.5 2 1", "1000 0.1 2 0", 0},
      {"100002 0.5 2 1", "100002 0.1 2 0", 0},
      {"100002 0.5 2 1", "100003 0.5 2 0", 2},
      {"100003 0.5 2 1", "100003 0.1 2 0", 1},
      {"2000000000 0.5 2 1", "2000000000 0.1 2 0", 1},
  };
  for (const auto& r : rows) {
    SetUp();
    const bool completed = run_job(with_line(with_line(kSample, 21, r.gene2), 18, r.gene1));
    EXPECT_EQ(completed, r.failing_gene == 0) << r.gene1 << "\n" << log();
    if (completed) {
      EXPECT_EQ(read_back(), "") << r.gene1;
    } else {
      EXPECT_NE(log().find(engine::engine_log_text(137, r.failing_gene)), std::string::npos) << log();
    }
    TearDown();
    for (const fs::path& p : outputs()) fs::remove(p);
  }

  SetUp();
  dir.write("far.bdl", enginetest::read_fixture("../../fuzz/findings/engine/engine-chromosome-100000000.bdl"));
  dir.write("good.bdl", kSample);
  dir.write("jobs.wbl", "far.bdl\ngood.bdl\n");
  engine::batch_selection().BatchFileName = brlib::fit("jobs.wbl", engine::kBatchFileNameLength);
  engine::ENGINE_RUNJOBS();
  EXPECT_NE(log().find(engine::engine_log_text(137, 1)), std::string::npos) << log();
  EXPECT_NE(log().find("far.bdl...\tIncomplete - Bad Luck!"), std::string::npos) << log();
  EXPECT_NE(log().find("good.bdl...\tCompleted Successfully"), std::string::npos) << log();
  for (const fs::path& p : outputs()) fs::remove(p);

  SetUp();
  EXPECT_TRUE(run_job(enginetest::read_fixture("../../fuzz/findings/engine/engine-chromosome-no-populations.bdl")))
      << log();
  EXPECT_EQ(read_back(), "");
}

// Whichever step fails, the job's files go: the diagnostics file whose G-E report was written
// before the population report failed included.
TEST_F(EdgeCaseJobs, AFailedJobLeavesNoneOfItsFiles) {
  ASSERT_EQ(run_steps(kExample, 18), engine::JobStatus::GoOn) << log();
  ASSERT_TRUE(fs::exists("example.ges") && fs::exists("example_lines.pop"));
  dir.write("example_base.pop", "not a population file\n");
  EXPECT_EQ(run_open_steps(19, 19), engine::JobStatus::Failed);
  ASSERT_TRUE(fs::exists("example.dgn"));
  engine::ENGINE_CLOSEDOWN(1);
  EXPECT_TRUE(outputs().empty());

  // A population file that cannot be written, after the G-E system file was.
  SetUp();
  fs::create_directory("example_drawn.pop");
  EXPECT_FALSE(run_job(kExample));
  EXPECT_FALSE(fs::exists("example.ges"));
  EXPECT_FALSE(fs::exists("example_base.pop"));
}

}  // namespace
