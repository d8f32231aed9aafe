// The population file reader: the three population types, comment placement, the checks, and
// the type-2 draw under the population's own seed that leaves the run stream alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_CreatePopulationGF.h"
#include "Brlibm_FileManagement.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadPopulation.h"
#include "FileTables.h"
#include "GESystem.h"
#include "ModelTestSystem.h"
#include "Population.h"
#include "TempDir.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace brlib {
namespace {

// Fixtures are read from a copy in the test's own folder.
class FixtureCopy {
public:
  // Copies the fixture's bytes under the same name into this object's own temporary folder, so
  // each test passes only the bare name to the reader and works on a copy rather than the fixture.
  explicit FixtureCopy(const std::string& name) : name_(name) {
    dir_.write(name, read_all(testsupport::fixture("pop/" + name)));
  }
  const std::string& name() const { return name_; }

private:
  // Reads in binary mode, so the fixture's line endings reach the copy unchanged.
  static std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The folder lives as long as the FixtureCopy, so the copied file stays readable for the whole
  // test.
  testsupport::TempDir dir_;
  std::string name_;
};

using modeltest::genes_only_system;

// The alleles of homologue h of individual i as a digit string.
std::string row(const Population& pop, int i, int h) {
  std::string out;
  // Walks genes 1 to NumGenes of the current G-E system and puts a blank after each allele, so
  // alleles 1 and 2 give "1 2 "; std::to_string prints each allele as a number, not as a
  // character.
  for (int g = 1; g <= ge_system().NumGenes; ++g) out += std::to_string(pop.Genotype(i, g, h)) + " ";
  return out;
}

// The version line that starts every hand-written file here; HeaderChecks shows that a "2.3"
// version line is refused.
const std::string kVersion = "*** Version 2.2.04  - 27th June 2003 ***\n";

// A population file with the given header lines after the version line and the given body.
std::string type1_file(const std::string& genes, const std::string& size, const std::string& body) {
  return kVersion + "1\nname\n" + genes + "\n" + size + "\n" + body;
}

// Runs the read and returns the message it ended the program with ("" when it did not).
std::string read_message(Population& pop, const std::string& name) {
  // Only rt::Fatal is turned into a message; any other exception still fails the test.
  try {
    BRLIB_READPOPULATION(pop, name);
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "";
}

class ReadPopulation : public ::testing::Test {
protected:
  // Unit 22 is closed here as well because a read that ends in rt::Fatal may leave it open;
  // closing the G-E system and resetting the file tables keeps one test's system and file names
  // out of the next.
  void TearDown() override {
    rt::close(22);
    BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
    reset_file_tables();
  }
};

TEST_F(ReadPopulation, DigitRowsWithGroupsCommentsAndTrailingText) {
  const FixtureCopy digits("digits.pop");
  genes_only_system({3, 3, 2, 3, 2});
  Population pop;
  BRLIB_READPOPULATION(pop, digits.name());
  EXPECT_EQ(pop.PopType, 1);
  EXPECT_EQ(pop.PopSize, 3);
  // The population name is compared after padding to 45 characters.
  EXPECT_EQ(pop.PopName, fit("Digit rows population", 45));
  EXPECT_EQ(row(pop, 1, 1), "1 2 2 1 1 ");
  EXPECT_EQ(row(pop, 1, 2), "1 2 1 2 2 ");
  EXPECT_EQ(row(pop, 2, 1), "3 3 1 2 2 ");
  EXPECT_EQ(row(pop, 2, 2), "1 1 1 1 1 ");
  EXPECT_EQ(row(pop, 3, 1), "2 1 2 1 2 ");
  EXPECT_EQ(row(pop, 3, 2), "1 2 1 2 1 ");
  // A type-1 read makes the parents table but no gene frequencies and no individual names.
  EXPECT_TRUE(pop.Parents.made());
  EXPECT_FALSE(pop.GeneFreq.made());
  EXPECT_FALSE(pop.IndName.made());
  // A successful read closes the population file's unit itself.
  EXPECT_FALSE(rt::is_open(22));
}

TEST_F(ReadPopulation, NamedIndividualsKeepTwelveCharacters) {
  const FixtureCopy named("named.pop");
  genes_only_system({2, 2});
  Population pop;
  BRLIB_READPOPULATION(pop, named.name());
  EXPECT_EQ(pop.PopType, 3);
  ASSERT_TRUE(pop.IndName.made());
  // Names are held at twelve characters: leading and trailing blanks are kept, and a longer name
  // is cut, so "Parent B with..." becomes "Parent B wit".
  EXPECT_EQ(pop.IndName(1), "  Parent A  ");
  EXPECT_EQ(pop.IndName(2), "Parent B wit");
  EXPECT_EQ(row(pop, 1, 1), "1 2 ");
  EXPECT_EQ(row(pop, 1, 2), "2 1 ");
  EXPECT_EQ(row(pop, 2, 1), "2 2 ");
  EXPECT_EQ(row(pop, 2, 2), "1 1 ");
}

TEST_F(ReadPopulation, ATwelveAlleleGeneMakesEveryRowFreeFormat) {
  const FixtureCopy comma("comma.pop");
  genes_only_system({2, 12, 3});
  Population pop;
  BRLIB_READPOPULATION(pop, comma.name());
  EXPECT_EQ(row(pop, 1, 1), "1 12 3 ");
  EXPECT_EQ(row(pop, 1, 2), "2 1 1 ");
  EXPECT_EQ(row(pop, 2, 1), "2 11 3 ");  // continued over three records, the rest ignored
  EXPECT_EQ(row(pop, 2, 2), "1 10 2 ");
}

TEST_F(ReadPopulation, FrequenciesAreReadAndTheLastIsTheRest) {
  const FixtureCopy frequencies("frequencies.pop");
  genes_only_system({2, 3, 2});
  Population pop;
  // nocreate 0 is passed explicitly here; the frequencies must match whether or not genotypes are
  // drawn.
  BRLIB_READPOPULATION(pop, frequencies.name(), /*nocreate=*/0);
  EXPECT_EQ(pop.PopType, 2);
  EXPECT_EQ(pop.PopSeed, 12345);
  EXPECT_EQ(pop.PopSize, 200);
  const GeneFrequencyRecord& g1 = pop.GeneFreq(1);
  // The five codes of each gene record, in the order they are read.
  EXPECT_EQ((std::vector<int>{g1.AlleleOrderType, g1.SamplingType, g1.ZygosityType, g1.LDType, g1.CopyGene}),
            (std::vector<int>{2, 2, 1, 1, 0}));
  EXPECT_EQ(g1.AlleleFreq(1), 0.3f);
  // The last allele's frequency is 1 minus the sum of the given ones, summed in double and then
  // rounded to float, so gene 1 with 0.3 given gets float(1 - double(0.3f)), not 0.7f.
  EXPECT_EQ(g1.AlleleFreq(2), float(1.0 - double(0.3f)));
  EXPECT_EQ(pop.GeneFreq(2).AlleleFreq(1), 0.2f);
  EXPECT_EQ(pop.GeneFreq(2).AlleleFreq(2), 0.3f);
  EXPECT_EQ(pop.GeneFreq(2).AlleleFreq(3), float(1.0 - (double(0.2f) + double(0.3f))));
  EXPECT_EQ(pop.GeneFreq(3).SamplingType, 2);
  EXPECT_EQ(pop.GeneFreq(3).LDType, 0);
  EXPECT_EQ(pop.GeneFreq(3).AlleleFreq(1), 0.6f);  // on the record after the codes
}

TEST_F(ReadPopulation, FrequenciesAreDrawnUnderTheirOwnSeedAndTheRunStreamResumes) {
  const FixtureCopy frequencies("frequencies.pop");
  genes_only_system({2, 3, 2});
  // What the run stream gives without the read.
  num::RNSET(424242);
  // The first uniform after seeding 424242, recorded to check that the read leaves the run stream
  // where it was.
  const float undisturbed = num::rnun1();

  num::RNSET(424242);
  Population pop;
  BRLIB_READPOPULATION(pop, frequencies.name());
  EXPECT_EQ(file_tables().RunSeed, 424242);
  // The next draw matches the one taken without the read, so the type-2 draw under the file's seed
  // leaves no trace in the run stream.
  EXPECT_EQ(num::rnun1(), undisturbed);

  // The same population drawn by hand from the file's seed; PopSeed holds the state after it.
  Population by_hand;
  // The hand-made population copies the size and every code and frequency from the read
  // population, so the only input left to compare is the seed.
  by_hand.PopSize = 200;
  BRLIB_INITIALISE(int(RecordPart::GeneFrequencies), by_hand);
  for (int g = 1; g <= 3; ++g) {
    GeneFrequencyRecord& r = by_hand.GeneFreq(g);
    r.AlleleOrderType = pop.GeneFreq(g).AlleleOrderType;
    r.SamplingType = pop.GeneFreq(g).SamplingType;
    r.ZygosityType = pop.GeneFreq(g).ZygosityType;
    r.LDType = pop.GeneFreq(g).LDType;
    r.CopyGene = pop.GeneFreq(g).CopyGene;
    for (int a = 1; a <= ge_system().Genes(g).NumAlleles; ++a) r.AlleleFreq(a) = pop.GeneFreq(g).AlleleFreq(a);
  }
  // 12345 is the seed the file holds, as the previous test shows.
  num::RNSET(12345);
  BRLIB_CREATEPOPULATIONGF(by_hand);
  // After creating, PopSeed holds the generator state reached by the draw, not the file's 12345;
  // with nocreate it stays 12345.
  EXPECT_EQ(pop.PopSeed, num::RNGET());
  for (int i = 1; i <= 200; ++i) {
    ASSERT_EQ(row(pop, i, 1), row(by_hand, i, 1)) << "individual " << i;
    ASSERT_EQ(row(pop, i, 2), row(by_hand, i, 2)) << "individual " << i;
  }

  // Read again, after other draws: the same population, and still no trace in the run stream.
  num::RNSET(99);
  num::rnun1();
  const float next = num::rnun1();
  // The run stream is moved one draw past seed 99, so the second read starts from a different
  // run-stream state than the first.
  num::RNSET(99);
  num::rnun1();
  Population again;
  BRLIB_READPOPULATION(again, frequencies.name());
  EXPECT_EQ(num::rnun1(), next);
  // The genotypes depend only on the file's seed, so the second read draws the same 200
  // individuals.
  for (int i = 1; i <= 200; ++i) ASSERT_EQ(row(again, i, 1) + row(again, i, 2), row(pop, i, 1) + row(pop, i, 2));
}

TEST_F(ReadPopulation, NoCreateLeavesGenotypesZeroAndTheGeneratorUntouched) {
  const FixtureCopy frequencies("frequencies.pop");
  genes_only_system({2, 3, 2});
  num::RNSET(31);
  file_tables().RunSeed = 5;
  Population pop;
  // With nocreate 1 the generator state (31) and RunSeed (5) stay as they were; PopSeed keeps the
  // file's value.
  BRLIB_READPOPULATION(pop, frequencies.name(), /*nocreate=*/1);
  EXPECT_EQ(num::RNGET(), 31);
  EXPECT_EQ(file_tables().RunSeed, 5);
  EXPECT_EQ(pop.PopSeed, 12345);
  // Three genes on two homologues give six zero alleles per individual.
  for (int i = 1; i <= pop.PopSize; ++i) ASSERT_EQ(row(pop, i, 1) + row(pop, i, 2), "0 0 0 0 0 0 ");
}

TEST_F(ReadPopulation, FrequencySumsNearOne) {
  testsupport::TempDir dir;
  genes_only_system({3});
  struct Case {
    std::string given;
    std::string message;
    float last;
  };
  const std::vector<Case> cases = {
      {"0.6 0.5", "Allele frequencies greater than 1.0", 0.0f},
      {"0.5 0.5005", "", 0.0f},  // within the tolerance: the last allele is absent, not negative
      {"0.25 0.25", "", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // The file has type 2, seed 7, one gene with three alleles and size 10; a comment line before
    // the gene record is skipped, and only the first two frequencies are given, so the third is
    // the rest.
    dir.write("f.pop", kVersion + "2\n7\nname\n1\n3\n10\n! genes\n1 1 2 1 1 0 " + c.given + "\n");
    Population pop;
    EXPECT_EQ(read_message(pop, "f.pop"), c.message);
    if (c.message.empty()) {
      // Frequencies are checked only when the read succeeds; for the 0.5 + 0.5005 case the rest
      // would be -0.0005, and it is stored as 0.
      EXPECT_EQ(pop.GeneFreq(1).AlleleFreq(3), c.last);
    }
  }
}

TEST_F(ReadPopulation, AllelesOutsideTheirGeneEndTheRead) {
  testsupport::TempDir dir;
  struct Case {
    bool many_alleles;  // gene 2 has 12 alleles, else 3
    std::string size, body;
    std::string where;
  };
  const std::vector<Case> cases = {
      {false, "2", "12\n13\n\n22\n31\n", "line 11: individual 2, gene 1, homologue 2: allele 3 outside 1..2"},
      {false, "1", "12\n10\n", "line 8: individual 1, gene 2, homologue 2: allele 0 outside 1..3"},
      // A comment line between the two rows of an individual is read as data.
      {false, "1", "12\n! the second row\n21\n", "line 8: individual 1, gene 1, homologue 2: allele -15 outside 1..2"},
      {true, "1", "1 13\n2 1\n", "line 7: individual 1, gene 2, homologue 1: allele 13 outside 1..12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    if (c.many_alleles)
      genes_only_system({2, 12});
    else
      genes_only_system({2, 3});
    dir.write("bad.pop", type1_file(c.many_alleles ? "2\n2 12" : "2\n2 3", c.size, c.body));
    Population pop;
    const std::string message = read_message(pop, "bad.pop");
    // Each message must name both the file and the individual, gene, homologue and line of the bad
    // allele.
    EXPECT_NE(message.find("bad.pop"), std::string::npos) << message;
    EXPECT_NE(message.find(c.where), std::string::npos) << message;
  }
}

TEST_F(ReadPopulation, HeaderChecks) {
  testsupport::TempDir dir;
  genes_only_system({2, 2});
  struct Case {
    const char* what;
    std::string contents;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"allele count differs", type1_file("2\n2 3", "1", "11\n11\n"), "Population not compatible with g-e system"},
      {"gene count differs", type1_file("3\n2 2 2", "1", "11\n11\n"), "Population not compatible with g-e system"},
      {"size 0", type1_file("2\n2 2", "0", ""), "*** Error in Brlib_Initialise *** : Pop size = 0"},
      // Counts that would size tables of gigabytes end before anything is made for them.
      {"2e9 genes", type1_file("2000000000\n2 2", "1", "11\n11\n"), "Population not compatible with g-e system"},
      {"2e8 individuals", type1_file("2\n2 2", "200000000", "11\n11\n"),
       "Error reading file 'h.pop', line 6: the population size 200000000 is more than the 1 the file and the G-E "
       "system can hold"},
      {"2e8 individuals to draw", kVersion + "2\n1\nname\n2\n2 2\n200000000\n1 2 2 1 1 0 0.5\n2 2 2 1 1 0 0.5\n",
       "Error reading file 'h.pop', line 7: the population size 200000000 is more than the 89478485 the file and the G-E "
       "system can hold"},
      {"more named individuals than records", kVersion + "3\nname\n2\n2 2\n2\nann\n11\n11\n",
       "Error reading file 'h.pop', line 6: the population size 2 is more than the 1 the file and the G-E system "
       "can hold"},
      {"version 2.3", "*** Version 2.3.01 ***\n1\n", "*** Error: Population template is incompatible with this module ***"},
      {"empty file", "", "*** Error: Population template is incompatible with this module ***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("h.pop", c.contents);
    Population pop;
    EXPECT_EQ(read_message(pop, "h.pop"), c.message);
  }
  Population pop;
  // A file that does not exist ends the read with its own message.
  EXPECT_EQ(read_message(pop, "missing.pop"), "Population input file does not exist!");

  // A comment between the type line and the seed line of a type-2 file is read as data.
  dir.write("seed.pop", kVersion + "2\n! Random seed\n12345\nname\n2\n2 2\n1\n");
  // Only the fact that the read fails is checked here, not the message.
  EXPECT_NE(read_message(pop, "seed.pop"), "");
}

TEST_F(ReadPopulation, OtherTypesReadTheHeaderOnlyAndPreviousArraysGo) {
  testsupport::TempDir dir;
  genes_only_system({2, 2});
  Population pop;
  pop.PopSize = 4;
  pop.PopSeed = 77;
  BRLIB_INITIALISE(int(RecordPart::Genotypes), pop);
  BRLIB_INITIALISE(int(RecordPart::MarkerScores), pop);
  // Blank lines and comment lines before the type, name and size are skipped; the name keeps its
  // leading blanks, and nothing after the size is read.
  dir.write("four.pop", kVersion + "\n! type\n4\n! name\n  Fourth kind\n\n2\n2 2\n! size\n\n9\nnot read\n");
  BRLIB_READPOPULATION(pop, "four.pop");
  EXPECT_EQ(pop.PopType, 4);
  EXPECT_EQ(pop.PopSize, 9);
  // A type-4 read leaves PopSeed as it was and releases the genotype and marker-score arrays made
  // earlier.
  EXPECT_EQ(pop.PopSeed, 77);
  EXPECT_EQ(pop.PopName, fit("  Fourth kind", 45));
  EXPECT_FALSE(pop.Genotype.made());
  EXPECT_FALSE(pop.MarkerScore.made());
}

TEST_F(ReadPopulation, PassedNamesAreTakenWholeAndTrimmed) {
  testsupport::TempDir dir;
  genes_only_system({2});
  // A passed name keeps its folder, however long: the engine passes prefixes with their folders.
  const std::string folder = "a_folder_whose_name_alone_is_longer_than_thirty";
  std::filesystem::create_directory(folder);
  dir.write(folder + "/pop1.pop", type1_file("1\n2", "1", "1\n2\n"));
  Population pop;
  // Trailing blanks of the passed name are dropped; the folder part is kept whole.
  BRLIB_READPOPULATION(pop, folder + "/pop1.pop   ");
  EXPECT_EQ(row(pop, 1, 1) + row(pop, 1, 2), "1 2 ");

  // Without a name: the first population file name of the settings file, without its blanks.
  dir.write("pop1.pop", type1_file("1\n2", "1", "1\n2\n"));
  // pop1.pop is the population name this settings file gives; its trailing blanks are dropped
  // before the file is opened.
  dir.write("Tallis.mio", "! settings\nsystem.ges\npop1.pop      \nstrategy.zmp\n\nresults\n");
  dir.write("strategy.zmp", "\n");
  BRLIB_FILEMANAGEMENT("Tallis.mio", 1);
  Population from_tables;
  BRLIB_READPOPULATION(from_tables);
  EXPECT_EQ(row(from_tables, 1, 2), "2 ");
  // TearDown closes only unit 22, so unit 23 is closed here.
  rt::close(23);
}

}  // namespace
}  // namespace brlib
