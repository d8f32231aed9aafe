/*
 * Tests for the job that reads the populations section and the diagnostic options. Each test
 * builds one whole engine input text: a generated system header, then the populations text under
 * test, then the diagnostic options. It reads that text with read_all. It then checks either the
 * stored populations, frequencies and specified genotypes, or the failure code and item that end
 * the log. The first lines of the populations text give the number of populations and then the
 * error population, and each population's block follows them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineJobTest.h"
#include "Engine_ReadPopulations.h"

namespace {

using engine::JobStatus;
using enginetest::ets_and_traits;
using enginetest::head;

// One environment type, one trait and a gene of each allele count, all with random effects.
std::string system_of(const std::vector<int>& alleles, const std::string& flags = "0 0 0 0 0 0 0") {
  std::string s = head(int(alleles.size()), 1, 1, flags) + ets_and_traits(1, 1);
  // Each gene gets the same three lines, and only its allele count differs, so {2, 3} gives a
  // 2-allele gene 1 and a 3-allele gene 2.
  for (int a : alleles) s += "1\n1 0.5 " + std::to_string(a) + " 1\n1 1 1 1\n";
  return s;
}

class ReadPopulationsTest : public enginetest::EngineJobTest {
protected:
  JobStatus read(const std::vector<int>& alleles, const std::string& populations,
                 const std::string& diagnostics = "0 0\n", const std::string& flags = "0 0 0 0 0 0 0") {
    // The diagnostics go last because the reader moves on to them after the populations, and the
    // "diagnostic options missing" case shows that leaving them out fails.
    return read_all(system_of(alleles, flags) + populations + diagnostics);
  }
  // Populations are numbered from 1, as every test here uses pop(1) or pop(2).
  static const brlib::Population& pop(int p) { return data().Populations(p); }
  // Collects the allele of each gene from 1 to NumGenes for individual i on homologue h, so one
  // call compares a whole homologue row.
  static std::vector<int> alleles_of(int p, int i, int h) {
    std::vector<int> out;
    for (int g = 1; g <= sys().NumGenes; ++g) out.push_back(pop(p).Genotype(i, g, h));
    return out;
  }
};

TEST_F(ReadPopulationsTest, LastFrequencyIsTheRestToOne) {
  // Population type 2 is followed by a seed line (4711), while the type 1 blocks in other tests go
  // straight to their gene rows.
  const std::string pops = "1\n1\n1\nbase\n10\n2\n4711\n"
                           "1 1 2 1 1 0 0.25\n"
                           "2 2 2 2 2 1 0.3 0.7\n";
  ASSERT_EQ(read({2, 3}, pops), JobStatus::GoOn) << log();
  EXPECT_EQ(pop(1).PopType, 2);
  EXPECT_EQ(pop(1).PopSeed, 4711);
  // Gene 1 lists only 0.25 for its two alleles, so the last allele gets 1 - 0.25 = 0.75, which is
  // exact in float.
  EXPECT_EQ(pop(1).GeneFreq(1).AlleleFreq(2), 0.75f);
  // Gene 2 lists 0.3 and 0.7 for three alleles, so nothing is left over and allele 3 gets 0.
  EXPECT_EQ(pop(1).GeneFreq(2).AlleleFreq(3), 0.0f);
  EXPECT_EQ(pop(1).GeneFreq(2).CopyGene, 1);
  EXPECT_EQ(pop(1).GeneFreq(2).LDType, 2);
}

TEST_F(ReadPopulationsTest, FrequenciesAboveOneFail) {
  // 0.4 and 0.6 as single-precision values add up to slightly more than 1.
  ASSERT_EQ(read({2, 3}, "1\n1\n1\nbase\n10\n1\n1 1 2 1 1 0 0.25\n2 1 1 1 1 0 0.4 0.6\n"), JobStatus::Failed);
  // Item 2 is the gene whose row pushed the sum over one.
  EXPECT_TRUE(ends_with_failure(146, 2)) << log();
}

// A gene column of 0 copies one row into every gene. For the 3-allele genes, allele 3 is the rest:
// 1 - 0.2 - 0.3 = 0.5. That is compared with FLOAT_EQ because the float subtraction need not be
// exact.
TEST_F(ReadPopulationsTest, GeneColumnZeroStandsForAllGenes) {
  const std::string pops = "2\n2\n"
                           "1\nfirst\n10\n1\n0 3 1 2 1 0 0.2 0.3\n"
                           "2\nsecond\n5\n1\n1 1 1 1 1 0 0.5 0.5\n2 1 1 1 1 0 0.5 0.5\n3 1 1 1 1 0 0.5 0.25 0.25\n";
  ASSERT_EQ(read({3, 3, 4}, pops), JobStatus::GoOn) << log();
  for (int g = 1; g <= 3; ++g) {
    const brlib::GeneFrequencyRecord& r = pop(1).GeneFreq(g);
    EXPECT_EQ(r.AlleleOrderType, 3);
    EXPECT_EQ(r.ZygosityType, 2);
    EXPECT_EQ(r.AlleleFreq(2), 0.3f);
    EXPECT_FLOAT_EQ(r.AlleleFreq(3), 0.5f);
  }
  // Gene 3 has four alleles, so once alleles 1 to 3 have used up the total, allele 4 stays 0.
  EXPECT_EQ(pop(1).GeneFreq(3).AlleleFreq(4), 0.0f);
  EXPECT_EQ(data().PopulationPrefixes(2), brlib::fit("second", 30));
  EXPECT_EQ(pop(2).PopSize, 5);
  EXPECT_EQ(data().ErrorPopulation, 2);
}

// A type 3 population lists its individuals. In the digit form each gene is one digit, and the
// reader skips blank and "!" lines between the homologues. The comma form allows multi-digit
// alleles such as 10, and a trailing comma carries the row on to the next line.
TEST_F(ReadPopulationsTest, SpecifiedIndividualsInDigitAndCommaForm) {
  const std::string pops = "1\n1\n1\nlines\nAlpha\n2\n3\n"
                           "1\nplant one\n1212\n\n! second homologue\n2 1 1 2\n"
                           "2\nplant two\n10,2,3,1\n1,2,\n3,4\n";
  ASSERT_EQ(read({10, 2, 3, 4}, pops, "0 0\n", "0 0 0 0 0 0 1"), JobStatus::GoOn) << log();
  EXPECT_EQ(pop(1).PopName, brlib::fit("Alpha", 45));
  EXPECT_EQ(pop(1).IndName(1), brlib::fit("plant one", 12));
  EXPECT_EQ(alleles_of(1, 1, 1), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(alleles_of(1, 1, 2), (std::vector<int>{2, 1, 1, 2}));
  EXPECT_EQ(alleles_of(1, 2, 1), (std::vector<int>{10, 2, 3, 1}));
  EXPECT_EQ(alleles_of(1, 2, 2), (std::vector<int>{1, 2, 3, 4}));
  // Specified individuals get no gene frequency records.
  EXPECT_FALSE(pop(1).GeneFreq.made());
}

TEST_F(ReadPopulationsTest, NoPopulations) {
  // With zero populations, the reader goes straight on to the diagnostic options, skipping the
  // comment line before them.
  ASSERT_EQ(read({2}, "0\n", "! options\n2 2\n"), JobStatus::GoOn) << log();
  EXPECT_NE(log().find("Reading Population(s) details...\r\n\t\tNo populations created!...\r\n"
                       "\t\tReading Diagnostic details..."),
            std::string::npos);
  EXPECT_EQ(data().GEDiagnosticLevel, 2);
  EXPECT_EQ(data().PopDiagnosticLevel, 2);
  EXPECT_FALSE(data().Populations.made());
}

// The code is the failure number and the item is the population, gene or individual it concerns.
// For example, allele 3 in a 2-allele gene gives 148 with item 2, and allele 300 gives 148 for
// gene 3.
TEST_F(ReadPopulationsTest, Failures) {
  struct Case {
    const char* what;
    std::vector<int> alleles;
    std::string pops;
    std::string diagnostics;
    int code, item;
  };
  const std::string ind = "1\n1\n1\nspec\n1\n3\n1\nplant\n";  // one specified individual, its rows follow
  const Case cases[] = {
      {"number of populations", {2}, "x\n", "", 160, 0},
      {"error population beyond the populations", {2}, "2\n3\n", "", 161, 0},
      {"prefix missing", {2}, "1\n1\n1\n", "", 143, 1},
      {"size", {2}, "1\n1\n1\nbase\nbig\n", "", 145, 1},
      {"seed", {2}, "1\n1\n1\nbase\n10\n2\nx\n", "", 145, 1},
      {"comment between gene lines", {2, 2}, "1\n1\n1\nbase\n10\n1\n1 1 1 1 1 0 0.5\n! next\n2 1 1 1 1 0 0.5\n",
       "", 146, 2},
      {"copy into a gene with fewer alleles", {3, 3, 2}, "1\n1\n1\nbase\n10\n1\n0 1 1 1 1 0 0.2 0.3\n", "", 146, 3},
      {"digit row ends early", {2, 2, 2}, ind + "12\n", "", 147, 1},
      {"letter in a digit row", {2, 2, 2}, ind + "1a2\n", "", 147, 1},
      {"comma only on the second row", {2, 2, 2}, ind + "121\n2,1,1\n", "", 147, 1},
      {"characters after the last allele", {2, 2, 2}, ind + "121 1\n", "", 147, 1},
      {"allele 0 in the comma form", {2, 2, 2}, ind + "1,0,1\n1,1,1\n", "", 147, 1},
      {"null value in the comma form", {2, 2, 2}, ind + "1,1,1\n1,,1\n", "", 147, 1},
      {"negative allele in the comma form", {2, 2, 2}, ind + "1,1,1\n1,-2,1\n", "", 147, 1},
      {"allele above the gene's count", {2, 2, 2}, ind + "1,1,1\n1,3,1\n", "", 148, 2},
      {"allele beyond a byte", {2, 2, 2}, ind + "1,1,300\n1,1,1\n", "", 148, 3},
      {"diagnostic level 3", {2}, "0\n", "1 3\n", 166, 0},
      {"diagnostic options missing", {2}, "0\n", "", 166, 0},
  };
  for (const Case& c : cases) {
    // All cases share one TEST_F, so each case re-runs SetUp and TearDown by hand to start from
    // fresh engine state.
    SetUp();
    EXPECT_EQ(read(c.alleles, c.pops, c.diagnostics), JobStatus::Failed) << c.what;
    EXPECT_TRUE(ends_with_failure(c.code, c.item)) << c.what << "\n" << log();
    TearDown();
  }
}

TEST_F(ReadPopulationsTest, ErrorPopulationIsCheckedBeforeAnyPopulation) {
  // Error population 3 of only 2 is rejected before any population block is read, so Populations
  // is never made.
  ASSERT_EQ(read({2}, "2\n3\n1\nbase\n10\n1\n1 1 1 1 1 0 0.5\n"), JobStatus::Failed);
  EXPECT_NE(log().find("Reading Population(s) details...\r\n\t\t* Cannot read or invalid"), std::string::npos) << log();
  EXPECT_FALSE(data().Populations.made());
}

}  // namespace
