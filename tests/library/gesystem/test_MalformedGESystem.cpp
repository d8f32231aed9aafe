// Malformed G-E system files as a new user writes them: each wrong number ends the read with a
// message naming the file and its line, before anything is indexed or allocated by it. In the
// sanitizer build an out-of-bounds access or a request for gigabytes would abort the test instead.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_TargetGenotypes.h"
#include "Brlibm_UpdatePluginGESystem.h"
#include "GESystem.h"
#include "Population.h"
#include "TempDir.h"
#include "runtime/Stop.h"

namespace {

using namespace brlib;

// Two genes, one environment type, two traits, one network (genes 1 and 2, 9 combinations) and
// one plug-in model (not a lookup) on trait 2. Line numbers are those of the file.
const std::vector<std::string> kLines = {
    "*** Version 2.2.04  - 27th June 2003 ***",  // 1
    "0 1 0 0 1",                                  // 2 switches
    "1 0",                                        // 3
    "0 0 0 0 0 0 0",                              // 4
    "2 1 2 1 1",                                  // 5 genes, ETs, traits, networks, plug-ins
    "1",                                          // 6 ET 1
    "1.0",                                        // 7
    "0",                                          // 8 trait 0
    "0 0 0 0",                                    // 9
    "1",                                          // 10 trait 1
    "2 1 1 0",                                    // 11
    "1 2",                                        // 12 genes
    "1 1",                                        // 13 slots
    "1",                                          // 14 additive genes
    "1",                                          // 15 networks
    "2 2 2",                                      // 16
    "0 0 0",                                      // 17
    "2",                                          // 18 trait 2
    "1 0 0 1",                                    // 19
    "2",                                          // 20
    "2",                                          // 21 slot 2 of gene 2
    "1",                                          // 22 plug-ins
    "2 2 2",                                      // 23
    "0 0 0",                                      // 24
    "1",                                          // 25 gene 1
    "1 0.5 2 1 1",                                // 26 chromosome, recombination, alleles, interest, slots
    "1 1 1 0 0 0 1.0 0.5 -1.0",                   // 27
    "2",                                          // 28 gene 2
    "1 0.5 2 1 2",                                // 29
    "1 1 1 1 0 0",                                // 30 slot 1: trait 1, network 1
    "2 1 1 0 1 0",                                // 31 slot 2: trait 2, plug-in 1
    "1",                                          // 32 network 1
    "2",                                          // 33 genes
    "1 2",                                        // 34
    "9",                                          // 35 combinations
    "1",                                          // 36 trait
    "0",                                          // 37 fitness type
    "1",                                          // 38 environment types
    "1",                                          // 39
    "1 2 3 4 5 6 7 8 9",                          // 40
    "1",                                          // 41 plug-in 1
    "7",                                          // 42 type
    "plug.txt",                                   // 43
    "1",                                          // 44 genes
    "2",                                          // 45
    "2",                                          // 46 trait
    "1",                                          // 47 environment types
    "1",                                          // 48
    "11", "11", "11", "11", "0 0", "0 0", "0 0",  // 49-55 best set
    "22", "22", "22", "22", "0 0", "0 0", "0 0",  // 56-62 worst set
};

std::string file_with(int line, const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < kLines.size(); ++i) out += (int(i) + 1 == line ? text : kLines[i]) + "\r\n";
  return out;
}

std::string read_message(const std::string& contents) {
  testsupport::TempDir dir;
  dir.write("bad.ges", contents);
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  try {
    BRLIB_READGESYSTEM(std::string("bad.ges"));
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "(read without error)";
}

TEST(MalformedGESystem, TheWellFormedFileReads) {
  EXPECT_EQ(read_message(file_with(0, "")), "(read without error)");
  EXPECT_EQ(ge_system().Networks(1).NetMultipliers(1), 3);
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
}

TEST(MalformedGESystem, EachWrongNumberEndsTheReadAtItsLine) {
  struct Case {
    const char* what;
    int line;
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"slot trait above NumTraits", 30, "3 1 1 1 0 0", "line 30: slot 1: the trait 3 is outside 1..2"},
      {"slot trait below 0", 30, "-1 1 1 1 0 0", "line 30: slot 1: the trait -1 is outside 1..2"},
      {"too few combinations", 35, "4", "line 35: the number of combinations 4 is outside 9..9"},
      {"plug-in trait outside", 46, "3", "line 46: the trait of the plug-in model 3 is outside 1..2"},
      {"slot network above NumNetworks", 30, "1 1 1 2 0 0", "line 30: the network 2 is outside 0..1"},
      {"slot plug-in above NumPlugins", 31, "2 1 1 0 2 0", "line 31: the plug-in model 2 is outside 0..1"},
      {"network trait outside", 36, "0", "line 36: the trait of the network 0 is outside 1..2"},
      {"network gene outside", 34, "1 3", "line 34: gene 3 is outside 1..2"},
      {"network environment type outside", 39, "2", "line 39: environment type 2 is outside 1..1"},
      {"trait gene outside", 12, "1 5", "line 12: gene 5 is outside 1..2"},
      {"trait network outside", 15, "2", "line 15: network 2 is outside 1..1"},
      {"trait plug-in outside", 22, "0", "line 22: plug-in model 0 is outside 1..1"},
      {"trait slot the gene lacks", 13, "2 1", "trait 1 names slot 2 of gene 1, which has 1 slots"},
      {"trait slot above the traits", 21, "3", "line 21: trait slot 3 is outside 1..2"},
      // No gene list is read for a trait without genes, but its additive genes are walked by count.
      {"additive genes of a trait without genes", 19, "0 1 0 1",
       "line 19: the number of additive genes 1 is more than the 0"},
      {"allele of interest outside", 26, "1 0.5 2 3 1", "line 26: the allele of interest 3 is outside 0..2"},
      {"slot allele of interest outside", 27, "1 1 3 0 0 0 1.0 0.5 -1.0", "line 27: the allele of interest 3 is outside 0..2"},
      {"alleles above the largest", 26, "1 0.5 51 1 1", "line 26: the number of alleles 51 is outside 1..50"},
      {"target allele outside", 51, "13", "line 51: gene 2: allele 3 is outside 0..2"},
      // Counts that size tables.
      {"2e9 genes", 5, "2000000000 1 2 1 1", "line 5: the number of genes 2000000000 is more than"},
      {"2e9 environment types", 5, "2 2000000000 2 1 1", "line 5: the number of environment types 2000000000"},
      {"2e9 traits", 5, "2 1 2000000000 1 1", "line 5: the number of traits 2000000000"},
      {"traits times environment types", 5, "2 40 40 1 1", "line 5: the number of error rows"},
      // Found by fuzzing: the TPE, at NumETs + 1, lay before every table, and the target genotypes
      // indexed it.
      {"negative environment types", 5, "2 -5 2 1 1", "line 5: the number of environment types -5 is outside 0.."},
      {"one gene on chromosome 2e9", 26, "2000000000 0.5 2 1 1", "line 26: the chromosome 2000000000 is more than"},
      {"one gene just beyond the chromosome rule", 26, "100003 0.5 2 1 1",
       "line 26: the chromosome 100003 is more than the 100002"},
      {"2e9 trait genes", 11, "2000000000 1 1 0", "line 11: the number of genes of the trait 2000000000"},
      {"more additive than trait genes", 11, "2 3 1 0", "line 11: the number of additive genes 3"},
      {"2e9 slots", 26, "1 0.5 2 1 2000000000", "line 26: the number of trait slots 2000000000"},
      {"2e9 network genes", 33, "2000000000", "line 33: the number of genes of the network 2000000000"},
      {"2e9 combinations", 35, "2000000000", "line 35: the number of combinations 2000000000 is outside 9..9"},
      {"2e9 network environment types", 38, "2000000000", "line 38: the number of environment types 2000000000"},
      {"2e9 plug-in genes", 44, "2000000000", "line 44: the number of genes of the plug-in model 2000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = read_message(file_with(c.line, c.text));
    EXPECT_NE(message.find("Error reading file 'bad.ges', "), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
}

// Found by fuzzing: traits without genes that count additive genes. With random models on
// nothing walked the counts during the read, and the target genotypes, reaching such a trait
// through a network that a gene slot names, then indexed the additive list that was never made.
TEST(MalformedGESystem, ATraitWithoutGenesCountsNoAdditiveGene) {
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  std::string message = "(read without error)";
  try {
    BRLIB_READGESYSTEM(testsupport::fixture("../../fuzz/findings/ges/ges-network-list.ges"));
  } catch (const rt::Fatal& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("line 19: the number of additive genes 1 is more than the 0"), std::string::npos) << message;
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
}

// The chromosome table has a record for every number up to the highest: genes may start on a
// high chromosome, up to the number of genes plus 100,000, whatever the length of the file.
TEST(MalformedGESystem, ChromosomesUpToTheRuleAreTaken) {
  for (const char* chromosome : {"1000", "100002"}) {
    ASSERT_EQ(read_message(file_with(26, std::string(chromosome) + " 0.5 2 1 1")), "(read without error)") << chromosome;
    EXPECT_EQ(ge_system().NumChromosomes, std::stoi(chromosome));
    EXPECT_EQ(ge_system().Chromosomes(std::stoi(chromosome)).ChromGenes(1), 1);
  }
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
}

TEST(MalformedGESystem, ATinyFileWithHugeCountsAsksForNothing) {
  // 63 bytes: the counts alone, and a repeat count that would fill a list of two billion.
  const std::string tiny =
      "*** Version 2.2.04 ***\n0 0 0 0 0\n1 0\n0 0 0 0 0 0 0\n5*2000000000\n";
  const std::string message = read_message(tiny);
  EXPECT_NE(message.find("line 5: the number of genes 2000000000"), std::string::npos) << message;
}

// A system built by hand is held to the reader's rules by the routines that index it.
TEST(MalformedGESystem, AHandBuiltSystemIsHeldToTheSameRules) {
  struct Case {
    const char* what;
    void (*spoil)(GESystem&);
    void (*run)();
    const char* message;
  };
  const std::vector<Case> cases = {
      {"slot trait above NumTraits", [](GESystem& g) { g.Genes(2).GeneTraits(1) = 3; }, BRLIB_TARGETGENOTYPES,
       "*** Error in Brlib_TargetGenotypes *** : G-E system: gene 2, slot 1: the trait 3 is outside 1..2"},
      {"too few combinations", [](GESystem& g) { g.Networks(1).NumCombinations = 4; }, BRLIB_TARGETGENOTYPES,
       "*** Error in Brlib_TargetGenotypes *** : G-E system: network 1: the number of combinations 4 is outside 9..9"},
      {"values shorter than the combinations", [](GESystem& g) { g.Networks(1).NetValues.make(1, 4); },
       BRLIB_TARGETGENOTYPES, "*** Error in Brlib_TargetGenotypes *** : G-E system: network 1: the values shorter"},
      {"slot network above NumNetworks", [](GESystem& g) { g.Genes(2).GeneNetwork(1, 1) = 2; }, BRLIB_TARGETGENOTYPES,
       "*** Error in Brlib_TargetGenotypes *** : G-E system: gene 2: the network 2 is outside 0..1"},
      {"plug-in trait outside", [](GESystem& g) { g.Plugins(1).PluginTrait = 7; }, BRLIB_UPDATEPLUGINGESYSTEM,
       "*** Error in Brlib_UpdatePluginGESystem *** : G-E system: plug-in model 1: the trait 7 is outside 1..2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(read_message(file_with(0, "")), "(read without error)");
    c.spoil(ge_system());
    std::string message = "(no error)";
    try {
      c.run();
    } catch (const rt::Fatal& e) {
      message = e.what();
    }
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
  }
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
}

}  // namespace
