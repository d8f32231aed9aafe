// The optional outputs of a record: the record population files (their names and a round trip
// through the library's population reader) and the mating designs against theory.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "FileTables.h"
#include "GESystem.h"
#include "RecordOutputs.h"
#include "ResultAccumulators.h"
#include "StrategySet.h"
#include "TallisFiles.h"
#include "Tallis_RecordResults.h"
#include "TempDir.h"
#include "VarianceComponents.h"
#include "numerics/Random.h"
#include "runtime/Units.h"

namespace tallis {
namespace {

using testsupport::TempDir;

TEST(RecordPopulationFileName, ThreeDigitsWithinNineHundredNinetyNineAndWiderBeyond) {
  struct Case {
    std::string base;
    RecordIndex record;
    std::string name;
  } cases[] = {
      {"trial", {1, 2, 3, 0}, "trial_001_002_003_000.pop"},
      {"ab                            ", {1, 1, 1, 0}, "ab_001_001_001_000.pop"},
      {"a-base-name-longer-than-16", {12, 1, 999, 7}, "a-base-name-longer-than-16_012_001_999_007.pop"},
      {"big", {1000, 1, 1, 12345}, "big_1000_001_001_12345.pop"},
  };
  for (const Case& c : cases) EXPECT_EQ(record_population_file_name(c.base, c.record), c.name);
}

// A G-E system of `genes` unlinked additive genes (AA +1, Aa 0, aa -1) on one trait in one
// environment type, written as a G-E system file.
std::string additive_system(int genes) {
  std::ostringstream f;
  f << "*** Version 2.2.04  - 27th June 2003 ***\n\n 0 0 0 0 0\n\n     1         0\n\n 0 0 0 0 0 0 0\n\n"
    << "  " << genes << "    1    1    0    0\n\n   1\n 1.00000\n\n   0\n    0    0    0    0\n\n   1\n"
    << "  " << genes << "  " << genes << "    0    0\n";
  for (int g = 1; g <= genes; ++g) f << ' ' << g;
  f << '\n';
  for (int g = 1; g <= genes; ++g) f << " 1";
  f << '\n';
  for (int g = 1; g <= genes; ++g) f << ' ' << g;
  f << "\n\n    2    2    2\n       4.00000       1.00000       0.00000\n\n";
  for (int g = 1; g <= genes; ++g)
    f << "   " << g << "\n      " << g << "  0.500000  2  1  1\n"
      << "      1   1   1   0   0   0    1.00000    0.00000   -1.00000\n\n";
  // Best and worst genotypes in the environment type and the TPE, then their values.
  for (int best = 1; best <= 2; ++best) {
    for (int row = 0; row < 2; ++row) {
      for (int h = 0; h < 2; ++h) {
        for (int g = 1; g <= genes; ++g) f << (g > 1 ? " " : "") << best;
        f << '\n';
      }
      f << '\n';
    }
    f << "       0.00000       0.00000\n       " << (best == 1 ? genes : -genes) << ".00000       "
      << (best == 1 ? genes : -genes) << ".00000\n\n";
  }
  return f.str();
}

class RecordOutputsTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir.write("additive.ges", additive_system(kGenes));
    brlib::BRLIB_READGESYSTEM(std::string("additive.ges"));
  }
  void TearDown() override {
    rt::close_all();
    release_result_accumulators();
    release_strategy_set();
    brlib::BRLIB_CLOSEDOWN(9);
  }
  // A population in Hardy-Weinberg proportions at p = 0.5 everywhere.
  brlib::Population random_population(int size) {
    brlib::Population p;
    p.PopSize = size;
    brlib::BRLIB_INITIALISE(1, p);
    for (int i = 1; i <= size; ++i)
      for (int h = 1; h <= 2; ++h)
        for (int g = 1; g <= kGenes; ++g) p.Genotype(i, g, h) = std::int8_t(num::rnund1(2));
    return p;
  }
  static constexpr int kGenes = 20;
  TempDir dir;
};

TEST_F(RecordOutputsTest, RecordPopulationFileReadsBackWithTheSameGenotypes) {
  num::RNSET(4711);
  brlib::Population population = random_population(30);
  pellam().NumStrategies = 1;
  common_settings().NumCycles = 1;
  common_settings().PopulationOutput = 1;
  make_result_accumulators();
  brlib::file_tables().OutputBaseName = brlib::fit("rt", 30);
  for (int entry = 1; entry <= kNumResultFiles; ++entry)
    rt::open(result_unit(ResultFile(entry)), "out" + std::to_string(entry), rt::Status::Replace);

  TALLIS_RECORDRESULTS(population, 1, 1, 2, 1);

  brlib::Population back;
  brlib::BRLIB_READPOPULATION(back, std::string("rt_001_001_002_001.pop"));
  ASSERT_EQ(back.PopSize, population.PopSize);
  for (int i = 1; i <= population.PopSize; ++i)
    for (int h = 1; h <= 2; ++h)
      for (int g = 1; g <= kGenes; ++g) ASSERT_EQ(back.Genotype(i, g, h), population.Genotype(i, g, h));
  // One ".pou" row per environment type and individual: 6 fields and 3 per trait.
  rt::close(result_unit(ResultFile::PopulationValues));
  std::istringstream pou(dir.read("out12"));
  int rows = 0;
  for (std::string line; std::getline(pou, line); ++rows) EXPECT_EQ(line.size(), 16u * 6 + 16 * 3 + 1) << line;
  EXPECT_EQ(rows, 30);
  brlib::BRLIB_CLOSEDOWN(7, back);
  brlib::BRLIB_CLOSEDOWN(7, population);
}

// Half-sib and full-sib families of a random-mating population of unlinked additive genes at
// p = 0.5: V_A = sum of 2pq a^2 = 10, no dominance. The offspring-parent covariances estimate
// V_A / 2; the variances of the family means add the within-family variance over the family
// size to V_A / 4 (half-sibs) and V_A / 2 (full-sibs), and a breeding value is twice a half-sib
// family mean.
TEST_F(RecordOutputsTest, MatingDesignAgreesWithTheoryOnAnAdditiveSystem) {
  num::RNSET(20261214);
  brlib::Population population = random_population(1000);
  rt::open(44, "design", rt::Status::Replace);
  VARIANCECOMPONENTS(population, 1, 200, 10, 1, 1, 1, 0, 44);
  rt::close(44);
  std::istringstream in(dir.read("design"));
  std::string genotypic;
  std::getline(in, genotypic);
  std::vector<double> s;
  for (std::size_t k = 9 * 16; k + 16 <= genotypic.size() + 1; k += 16) s.push_back(std::stod(genotypic.substr(k, 16)));
  ASSERT_EQ(s.size(), 8u);
  const double va = 10.0;
  const double half_sib_means = va / 4 + (va - va / 4) / 10, full_sib_means = va / 2 + (va - va / 2) / 10;
  const double expected[8] = {va, va, 4 * half_sib_means, va / 2, va / 2, va / 2, half_sib_means, full_sib_means};
  const char* names[8] = {"Var(HalfSib)", "Var(FullSib)", "Var(BreedValue)", "Cov(Off_P1)",
                          "Cov(Off_P2)",  "Cov(Off_MidP)", "Cov(HalfSib)",   "Cov(FullSib)"};
  // About three standard errors: the realised variance of 200 sampled parents alone is off by
  // sqrt(2 / 200) = 10% relative, and a covariance over 200 families adds about as much again.
  const double tolerance[8] = {0.3, 0.3, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4};
  for (int k = 0; k < 8; ++k)
    EXPECT_NEAR(s[std::size_t(k)], expected[k], tolerance[k] * expected[k]) << names[k];
  brlib::BRLIB_CLOSEDOWN(7, population);
}

}  // namespace
}  // namespace tallis
