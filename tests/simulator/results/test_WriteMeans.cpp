// Means and standard errors of the pooled records, and the accumulators they come from.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "GESystem.h"
#include "ResultAccumulators.h"
#include "StrategySet.h"
#include "TallisFiles.h"
#include "Tallis_WriteMeans.h"
#include "SimulatorTestSupport.h"
#include "TempDir.h"
#include "runtime/Units.h"

namespace tallis {
namespace {

using testsupport::TempDir;

// Splits a result row into its 16-character fields.
std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k + 16 <= row.size(); k += 16) {
    std::string f = row.substr(k, 16);
    out.push_back(f.substr(f.find_first_not_of(' ') == std::string::npos ? 16 : f.find_first_not_of(' ')));
  }
  return out;
}

class WriteMeansTest : public ::testing::Test {
protected:
  void SetUp() override {
    brlib::BRLIB_READGESYSTEM(testsupport::fixture("simulator/plain.ges"));  // 3 genes, 1 ET, 1 trait
    pellam().NumStrategies = 1;
    common_settings().NumCycles = 2;
    make_result_accumulators();
    for (ResultFile f : {ResultFile::Fitness, ResultFile::Frequencies, ResultFile::Hamming})
      rt::open(result_unit(f), "out" + std::to_string(int(f)), rt::Status::Replace);
  }
  void TearDown() override {
    rt::close_all();
    release_result_accumulators();
    release_strategy_set();
    brlib::BRLIB_CLOSEDOWN(9);
  }
  std::vector<std::string> written(ResultFile f) {
    rt::close(result_unit(f));
    return testsupport::crlf_lines(dir.read("out" + std::to_string(int(f))));
  }
  TempDir dir;
};

TEST_F(WriteMeansTest, MeanAndDivisorNStandardErrorOfThreeRecords) {
  ResultAccumulators& a = result_accumulators();
  for (double v : {1.0, 2.0, 3.0}) {
    a.FitnessSum(1, 2, 1, 0) += v;
    a.FitnessSumSq(1, 2, 1, 0) += v * v;
    a.HammingSum(1, 2, 0, 1) += v;
    a.HammingSumSq(1, 2, 0, 1) += v * v;
    a.ReplicateCount(1, 2) += 1;
  }
  TALLIS_WRITEMEANS();

  // Strategy 1, cycles 0..2, environments TPE and the one type: 3 x 2 Mean rows, then as many
  // StandardError rows in the same order.
  const auto fit = written(ResultFile::Fitness);
  ASSERT_EQ(fit.size(), 12u);
  EXPECT_EQ(fields(fit[4]), (std::vector<std::string>{"Mean", "1", "Mean", "2", "TPE", "2.0000", "0.0000"}));
  EXPECT_EQ(fields(fit[10]),
            (std::vector<std::string>{"StandardError", "1", "StandardError", "2", "TPE", "0.8165", "0.0000"}));
  // A cycle without records still has its rows, all zeros.
  EXPECT_EQ(fields(fit[0]), (std::vector<std::string>{"Mean", "1", "Mean", "0", "TPE", "0.0000", "0.0000"}));

  const auto ham = written(ResultFile::Hamming);
  ASSERT_EQ(ham.size(), 12u);
  EXPECT_EQ(fields(ham[5])[5], "2.0000");
  EXPECT_EQ(fields(ham[11])[5], "0.8165");

  // ".fre" has no environment field: one row per strategy and cycle.
  const auto fre = written(ResultFile::Frequencies);
  ASSERT_EQ(fre.size(), 6u);
  EXPECT_EQ(fre[0].size(), 16u * (4 + num_allele_columns()));
}

TEST_F(WriteMeansTest, LargeMeansKeepTheirSpread) {
  // Summed in double: records of 10000.1, 10000.2, 10000.3 keep a standard error near 0.0816.
  ResultAccumulators& a = result_accumulators();
  for (float v : {10000.1f, 10000.2f, 10000.3f}) {
    a.FitnessSum(1, 1, 1, 1) += v;
    a.FitnessSumSq(1, 1, 1, 1) += double(v) * v;
    a.ReplicateCount(1, 1) += 1;
  }
  TALLIS_WRITEMEANS();
  const auto fit = written(ResultFile::Fitness);
  EXPECT_EQ(fields(fit[3])[5], "10000.2002");
  EXPECT_NEAR(std::stod(fields(fit[9])[5]), 0.0816, 0.002);
}

TEST_F(WriteMeansTest, AlleleColumnsSkipTheLastAlleleOfEveryGene) {
  EXPECT_EQ(num_allele_columns(), 3);  // three genes of two alleles
  EXPECT_FALSE(result_accumulators().MarkerScoreSum.made());  // no markers in this system
}

}  // namespace
}  // namespace tallis
