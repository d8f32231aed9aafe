// The debug file and its two reports. The golden files under fixtures/debug/ were checked by
// hand, field by field, against the report layouts when they were made; each test names the
// rules its golden file shows. On a mismatch the text written is left in
// <temp>/brindle-debug-actual/ for comparison.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Debug.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadGESystem.h"
#include "FileTables.h"
#include "GESystem.h"
#include "Population.h"
#include "TempDir.h"
#include "Text.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

using namespace brlib;

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Alleles of one individual, homologue 1 then homologue 2, gene 1 first.
struct IndividualLayout {
  int parent1;
  int parent2;
  std::vector<int> homologue1;
  std::vector<int> homologue2;
};

Population make_population(const std::string& name, const std::vector<IndividualLayout>& individuals) {
  Population pop;
  pop.PopSize = int(individuals.size());
  pop.PopName = fit(name, kPopNameLength);
  BRLIB_INITIALISE(static_cast<int>(RecordPart::Genotypes), pop);
  for (int i = 1; i <= pop.PopSize; ++i) {
    const IndividualLayout& layout = individuals[std::size_t(i - 1)];
    pop.Parents(i, 1) = layout.parent1;
    pop.Parents(i, 2) = layout.parent2;
    for (std::size_t g = 0; g < layout.homologue1.size(); ++g) {
      pop.Genotype(i, int(g) + 1, 1) = std::int8_t(layout.homologue1[g]);
      pop.Genotype(i, int(g) + 1, 2) = std::int8_t(layout.homologue2[g]);
    }
  }
  return pop;
}

// Phenotypic values of one trait in two slots: the environment type and value of each slot.
void add_values(Population& pop, int trait, const std::vector<std::array<int, 2>>& ets,
                const std::vector<std::array<float, 2>>& values) {
  pop.Values.NumEnvSlots = 2;
  pop.Values.NumValueTraits = 1;
  BRLIB_INITIALISE(static_cast<int>(RecordPart::Values), pop);
  pop.Values.ValueTraits(1) = trait;
  for (int i = 1; i <= pop.PopSize; ++i) {
    for (int s = 1; s <= 2; ++s) {
      pop.Values.EnvSlotET(i, s) = ets[std::size_t(i - 1)][std::size_t(s - 1)];
      pop.Values.PValue(i, 1, s) = values[std::size_t(i - 1)][std::size_t(s - 1)];
    }
  }
}

// The population of the additive system: three individuals over genes 1, 2 (chromosome 1) and 3
// (chromosome 2), with phenotypic values in two slots.
Population additive_population() {
  Population pop = make_population("Additive test population",
                                   {{5, 7, {1, 1, 2}, {1, 2, 2}},
                                    {6, 8, {2, 1, 1}, {2, 1, 1}},
                                    {5, 8, {1, 2, 2}, {2, 1, 2}}});
  add_values(pop, 1, {{{1, 2}}, {{2, 2}}, {{1, 1}}},
             {{{3.25f, 2.5f}}, {{4.125f, 3.0f}}, {{-1.5f, 0.75f}}});
  return pop;
}

class DebugFile : public ::testing::Test {
protected:
  void SetUp() override {
    reset_file_tables();
    FileTables& tables = file_tables();
    tables.OutputBaseName = fit("job", kFileNameLength);
    tables.OutputExtensions(0) = fit(".dgn", kFileNameLength);
  }
  void TearDown() override {
    rt::close_all();
    BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::GESystemRecord));
    reset_file_tables();
  }

  static void read_system(const std::string& name) {
    BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::GESystemRecord));
    BRLIB_READGESYSTEM(testsupport::fixture("debug/" + name));
  }

  std::string debug_file() const { return dir_.read("job.dgn"); }

  // The debug file equals the golden file byte for byte.
  void expect_golden(const std::string& golden) const {
    const std::string expected = read_bytes(testsupport::fixture("debug/" + golden));
    const std::string actual = debug_file();
    if (actual != expected) {
      const auto keep = std::filesystem::temp_directory_path() / "brindle-debug-actual";
      std::filesystem::create_directories(keep);
      std::ofstream(keep / golden, std::ios::binary) << actual;
    }
    EXPECT_FALSE(expected.empty()) << golden;
    EXPECT_EQ(actual, expected) << golden << " differs; the text written is in "
                                << (std::filesystem::temp_directory_path() / "brindle-debug-actual").string();
  }

  testsupport::TempDir dir_;
};

// additive.dgn: the G-E system report (counts line with the TPE frequencies, trait 0 without
// genes gets no block, gene rows with their environment-type rows, the explicit genotype values
// and the "TPE" line of each additive gene, target and worst values and the error table, target
// and worst genotypes with the chromosome blank) followed by the population report (gene-number
// header under 10 genes, individual lines with trait values per environment type and TPE, AD
// values, the phenotypic value part, and the four statistics blocks; iall differing from
// iallback on gene 2). The statistics were worked out by hand from the genotypes.
TEST_F(DebugFile, AdditiveSystemInTwoEnvironmentTypes) {
  read_system("additive.ges");
  const Population pop = additive_population();
  BRLIB_DEBUG(2, nullptr, 0);
  BRLIB_DEBUG(1, pop);
  expect_golden("additive.dgn");
}

// networks.dgn: network genes show kind 2 and no genotype values; trait 1 (an additive gene and a
// set of two networks, one per environment type) prints the additive gene's TPE values, a bare
// "TPE" for its network genes and the set's TPE values under both networks; trait 2 (one network
// over both environment types, no TPE list) prints "Cannot be computed" and no network TPE
// lines; trait 3 (only a network set) prints no TPE line for its gene.
TEST_F(DebugFile, NetworkSystem) {
  read_system("networks.ges");
  BRLIB_DEBUG(2, nullptr, 0);
  expect_golden("networks.dgn");
}

// markers.dgn: the marker set's block (trait 0: marker values on the gene row, 105 values of
// gene 4 wrapping after 100, no TPE line, no error lines), a gene with five alleles whose 15
// genotype values wrap after ten, alleles of 10 and more as one asterisk in the target genotypes
// and the population's allele columns, the marker-score column and its b10 on line B, a gene
// with allele of interest 0 (iall shows allele 1) and background allele 0 (iallback repeats it),
// and a population without a value part (no "Trt" part).
TEST_F(DebugFile, MarkersAndManyAlleles) {
  read_system("markers.ges");
  const Population pop = make_population("Marker population",
                                         {{1, 2, {1, 5, 2, 12}, {2, 3, 2, 3}},
                                          {2, 1, {1, 1, 1, 14}, {1, 1, 2, 14}}});
  BRLIB_DEBUG(2, nullptr, 0);
  BRLIB_DEBUG(1, pop);
  expect_golden("markers.dgn");
}

// plugin.dgn: a gene driven by a plug-in model in environment type 2 shows kind 3 without
// values; the plug-in block lists type, file, genes and environment types; trait 2 has no genes
// and gets no block although it has a plug-in model; a negative random seed.
TEST_F(DebugFile, PluginSystem) {
  read_system("plugin.ges");
  BRLIB_DEBUG(2, nullptr, 0);
  expect_golden("plugin.dgn");
}

// overflow.dgn: numbers too wide for their fields: a parent number in i4, a phenotypic value in
// f8.3, a value trait of 10 or more after "Trt", a genotype value in f8.3, a best value in f14.3
// and an allele of 10 in a target genotype all print as asterisks.
TEST_F(DebugFile, FieldsTooWideForTheirFormatPrintAsterisks) {
  read_system("additive.ges");
  Population pop = additive_population();
  pop.Parents(2, 1) = 12345;
  pop.Values.ValueTraits(1) = 12;
  pop.Values.PValue(3, 1, 2) = 1234567.0f;
  BRLIB_DEBUG(1, pop, 0);
  GESystem& ge = ge_system();
  ge.Genes(2).GenoValue(1, 2, 1) = -12345.5f;
  ge.BestValue(1, 3) = 2.0e10f;
  ge.TargetGenotype(1, 3, 2) = 10;
  BRLIB_DEBUG(2);
  expect_golden("overflow.dgn");
}

// uncreated.dgn: a population with an allele 0 gets the whole layout with every trait value,
// AD value and statistic 0.
TEST_F(DebugFile, PopulationWithAlleleZeroReportsZeroStatistics) {
  read_system("additive.ges");
  Population pop = make_population("Not created yet",
                                   {{0, 0, {1, 2, 0}, {2, 2, 1}}, {0, 0, {1, 1, 1}, {2, 2, 2}}});
  BRLIB_DEBUG(1, pop, 0);
  expect_golden("uncreated.dgn");
}

// Access: 0 starts the file anew, 1 and an absent access append; a code that writes nothing
// (code 1 without a population, any code but 1 and 2) leaves the file as it was, even with 0.
TEST_F(DebugFile, AccessRulesOfTheDebugFile) {
  read_system("plugin.ges");
  const std::string report = read_bytes(testsupport::fixture("debug/plugin.dgn"));
  dir_.write("job.dgn", "left from an earlier job\r\n");

  BRLIB_DEBUG(2, nullptr, 0);
  EXPECT_EQ(debug_file(), report) << "access 0 writes the file from its start";
  BRLIB_DEBUG(2);
  EXPECT_EQ(debug_file(), report + report) << "absent access appends";
  BRLIB_DEBUG(2, nullptr, 1);
  EXPECT_EQ(debug_file(), report + report + report) << "access 1 appends";

  for (const int access : {0, 1}) {
    BRLIB_DEBUG(1, nullptr, access);
    BRLIB_DEBUG(3, nullptr, access);
    BRLIB_DEBUG(0, nullptr, access);
    EXPECT_EQ(debug_file(), report + report + report) << "access " << access;
  }
  EXPECT_FALSE(rt::is_open(30));

  // A caller's own line between reports stays where it was written.
  rt::open(30, "job.dgn", rt::Status::Unknown, rt::Access::Append).write_line(" Model    2");
  rt::close(30);
  BRLIB_DEBUG(2);
  EXPECT_EQ(debug_file(), report + report + report + " Model    2\r\n" + report);

  // Access 0 over a longer file: the file ends after the last line written.
  BRLIB_DEBUG(2, nullptr, 0);
  EXPECT_EQ(debug_file(), report);
}

TEST_F(DebugFile, CodeWithoutReportCreatesAnEmptyFile) {
  read_system("plugin.ges");
  BRLIB_DEBUG(7);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "job.dgn"));
  EXPECT_EQ(debug_file(), "");
}

// The file is the base name without its trailing blanks followed by entry 0's extension, on
// entry 0's unit, which DebugUnit keeps.
TEST_F(DebugFile, DebugFileNameAndUnitComeFromOutputEntryZero) {
  read_system("plugin.ges");
  FileTables& tables = file_tables();
  tables.OutputBaseName = fit("run 7", kFileNameLength);
  tables.OutputExtensions(0) = fit(".deb", kFileNameLength);
  tables.OutputUnits(0) = 44;
  BRLIB_DEBUG(2, nullptr, 0);
  EXPECT_EQ(DebugUnit(), 44);
  EXPECT_FALSE(rt::is_open(44));
  EXPECT_EQ(dir_.read("run 7.deb"), read_bytes(testsupport::fixture("debug/plugin.dgn")));
}

TEST_F(DebugFile, AccessOtherThanZeroOrOneEndsTheProgram) {
  read_system("plugin.ges");
  EXPECT_THROW(BRLIB_DEBUG(2, nullptr, 2), rt::Fatal);
  EXPECT_THROW(BRLIB_DEBUG(2, nullptr, -1), rt::Fatal);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "job.dgn"));
}

// Every array of the reported population (genotypes, parents, value part, marker scores,
// statistics) is as it was; the work copy holds no arrays afterwards.
TEST_F(DebugFile, ReportLeavesThePopulationUnchanged) {
  read_system("markers.ges");
  Population pop = make_population("Marker population",
                                   {{1, 2, {1, 5, 2, 12}, {2, 3, 2, 3}},
                                    {2, 1, {1, 1, 1, 14}, {1, 1, 2, 14}}});
  add_values(pop, 1, {{{1, 1}}, {{1, 1}}}, {{{1.5f, 2.5f}}, {{3.5f, 4.5f}}});
  BRLIB_INITIALISE(static_cast<int>(RecordPart::MarkerScores), pop);
  pop.MarkerScore(1) = -7.0f;
  pop.MarkerScore(2) = 9.0f;
  BRLIB_INITIALISE(static_cast<int>(RecordPart::Statistics), pop);
  pop.Stats.TraitMean(1) = 42.0f;
  const Population before = pop;

  BRLIB_DEBUG(1, pop, 0);

  ASSERT_TRUE(pop.Genotype.made());
  for (int i = 1; i <= 2; ++i) {
    for (int g = 1; g <= 4; ++g)
      for (int h = 1; h <= 2; ++h) EXPECT_EQ(pop.Genotype(i, g, h), before.Genotype(i, g, h));
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(pop.Parents(i, p), before.Parents(i, p));
    EXPECT_EQ(pop.MarkerScore(i), before.MarkerScore(i));
    for (int s = 1; s <= 2; ++s) {
      EXPECT_EQ(pop.Values.EnvSlotET(i, s), before.Values.EnvSlotET(i, s));
      EXPECT_EQ(pop.Values.PValue(i, 1, s), before.Values.PValue(i, 1, s));
      EXPECT_EQ(pop.Values.GValue(i, 1, s), before.Values.GValue(i, 1, s));
    }
  }
  EXPECT_EQ(pop.PopSize, before.PopSize);
  EXPECT_EQ(pop.PopName, before.PopName);
  EXPECT_TRUE(pop.StatSwitch == before.StatSwitch);
  EXPECT_EQ(pop.Stats.TraitMean(1), 42.0f);
  EXPECT_FALSE(pop.Stats.GeneAlleleStats.made());
  EXPECT_FALSE(pop.Stats.HammingET.made());

  const Population& work = DebugPopulation();
  EXPECT_FALSE(work.Genotype.made());
  EXPECT_FALSE(work.Parents.made());
  EXPECT_FALSE(work.MarkerScore.made());
  EXPECT_FALSE(work.Stats.TraitMean.made());
  EXPECT_FALSE(work.Stats.GeneAlleleStats.made());
}

// The gene-number header puts the hundreds, tens and units digit of every gene exactly above its
// allele column, chromosome blanks included, for 105 genes on three chromosomes.
TEST_F(DebugFile, GeneNumberHeaderStandsAboveTheAlleleColumns) {
  BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::GESystemRecord));
  GESystem& ge = ge_system();
  const int num_genes = 105;
  ge.NumGenes = num_genes;
  ge.NumETs = 1;
  ge.NumTraits = 0;
  ge.NumChromosomes = 3;
  ge.ETs.make(1, 1);
  ge.ETs(1).ETFreq = 1.0f;
  ge.Traits.make(0, 0);
  ge.Genes.make(1, num_genes);
  for (int g = 1; g <= num_genes; ++g) {
    ge.Genes(g).GeneChromosome = g <= 7 ? 1 : g <= 60 ? 2 : 3;
    ge.Genes(g).NumGeneTraits = 0;
  }
  ge.TargetGenotype.make(1, 2, 1, num_genes, 1, 2, std::int8_t(1));
  ge.WorstGenotype.make(1, 2, 1, num_genes, 1, 2, std::int8_t(2));
  ge.BestValue.make(0, 0, 1, 2, 0.0f);
  ge.WorstValue.make(0, 0, 1, 2, 0.0f);

  std::vector<int> h1(num_genes), h2(num_genes);
  for (int g = 1; g <= num_genes; ++g) {
    h1[std::size_t(g - 1)] = 1 + g % 2;  // allele 2 on odd genes, to tell the columns apart
    h2[std::size_t(g - 1)] = 1;
  }
  const Population pop = make_population("Long", {{1, 1, h1, h2}});
  BRLIB_DEBUG(1, pop, 0);

  std::vector<std::string> lines;
  const std::string text = debug_file();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_GT(lines.size(), 10u);
  const std::string& hundreds = lines[5];
  const std::string& tens = lines[6];
  const std::string& units = lines[7];
  const std::string& line_a = lines[9];
  EXPECT_EQ(line_a.substr(0, 10), "   1   1  ");
  int column = 10;
  for (int g = 1; g <= num_genes; ++g) {
    if (g > 1 && ge.Genes(g).GeneChromosome != ge.Genes(g - 1).GeneChromosome) {
      EXPECT_EQ(line_a[std::size_t(column)], ' ') << "chromosome blank before gene " << g;
      ++column;
    }
    const std::size_t c = std::size_t(column);
    SCOPED_TRACE("gene " + std::to_string(g));
    EXPECT_EQ(line_a[c], char('0' + h1[std::size_t(g - 1)]));
    EXPECT_EQ(units[c], char('0' + g % 10));
    if (g >= 10) {
      ASSERT_LT(c, tens.size());
      EXPECT_EQ(tens[c], char('0' + (g / 10) % 10));
    }
    if (g >= 100) {
      ASSERT_LT(c, hundreds.size());
      EXPECT_EQ(hundreds[c], char('0' + (g / 100) % 10));
    }
    ++column;
  }
  EXPECT_EQ(units.size(), std::size_t(column));
  EXPECT_EQ(hundreds.substr(0, 10 + 3 + 98), std::string(111, ' '));
}

TEST_F(DebugFile, PopulationSizeBelowOneEndsTheProgramBeforeAnyLine) {
  read_system("additive.ges");
  Population pop;
  pop.PopName = fit("Empty", kPopNameLength);
  try {
    BRLIB_DEBUG(1, pop, 0);
    FAIL() << "no error";
  } catch (const rt::Fatal& error) {
    EXPECT_STREQ(error.what(), "*** Error in Brlib_Initialise *** : Pop size = 0");
  }
  rt::close_all();
  EXPECT_EQ(debug_file(), "");
  EXPECT_FALSE(DebugPopulation().Genotype.made());
}

// A population whose genotypes were made for another G-E system would be read outside its arrays.
TEST_F(DebugFile, PopulationOfAnotherSystemEndsTheProgram) {
  read_system("markers.ges");
  const Population pop = make_population("Four genes", {{1, 1, {1, 1, 1, 1}, {1, 1, 1, 1}}});
  read_system("additive.ges");
  EXPECT_THROW(BRLIB_DEBUG(1, pop, 0), rt::Fatal);
  rt::close_all();
  EXPECT_EQ(debug_file(), "");
  EXPECT_FALSE(DebugPopulation().Genotype.made());
}

}  // namespace
