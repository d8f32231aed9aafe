/*
 * Tests of the records that follow the genes: epistatic networks, then gene-to-phenotype plug-ins.
 * Genes name a network with mapping 2 or a plug-in with mapping 3 in their trait rows, and the
 * reader gathers from those slots each network's genes, environment types and trait. A network
 * record is a number, a fitness type and, for type 0, one value per genotype combination of its
 * genes. read builds the whole file and runs to step 7, so the gene and network sections are both
 * read.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineJobTest.h"
#include "Engine_ReadNetworks.h"

namespace {

using engine::JobStatus;
using enginetest::ets_and_traits;
using enginetest::head;

// A two-allele gene with explicit values in every one of `ets` environment types.
std::string additive_gene(int ets) {
  std::string s = "1\n1 0.5 2 1\n1 1 1 0 1 2 3\n";
  // For ETs 2 and up the row starts with the ET number, with values 1 2 3 each time.
  for (int e = 2; e <= ets; ++e) s += std::to_string(e) + " 1 0 1 2 3\n";
  return s;
}

// A gene of `alleles` alleles in trait `trait` that names network (mapping 2) or plug-in
// (mapping 3) `number` in every environment type.
std::string naming_gene(int alleles, int trait, int ets, int mapping, int number) {
  // The trait number comes only before the first ET's row; later rows start with a blank, so
  // naming_gene(2, 3, 2, 2, 1) ends "3 1 2 1\n 2 2 1\n".
  std::string s = "1\n1 0.5 " + std::to_string(alleles) + " 1\n" + std::to_string(trait);
  for (int e = 1; e <= ets; ++e) {
    s += ' ';
    s += std::to_string(e) + " " + std::to_string(mapping) + " " + std::to_string(number) + "\n";
  }
  return s;
}

class ReadNetworksTest : public enginetest::EngineJobTest {
protected:
  JobStatus read(int ets, int traits, const std::string& genes, int num_genes, const std::string& rest,
                 const std::string& flags = "0 0 0 0 0 0 0") {
    return run_steps(head(num_genes, ets, traits, flags) + ets_and_traits(ets, traits) + genes + rest, 7);
  }
};

TEST_F(ReadNetworksTest, NetworkTakesItsGenesEnvironmentTypesAndTrait) {
  // Genes 2 and 5 name network 1 in both environment types of trait 3.
  const std::string genes = additive_gene(2) + naming_gene(2, 3, 2, 2, 1) + additive_gene(2) + additive_gene(2) +
                            naming_gene(2, 3, 2, 2, 1);
  // Network number, fitness type 0, then 9 values over two lines: two genes of two alleles, with 3
  // genotypes each, give 3 × 3 = 9 combinations.
  const std::string values = "1\n0\n1 2 3 4 5\n6 7 8 9\n";
  ASSERT_EQ(read(2, 3, genes, 5, values), JobStatus::GoOn) << log();
  const brlib::EpistaticNetwork& net = sys().Networks(1);
  EXPECT_EQ(sys().NumNetworks, 1);
  EXPECT_EQ(net.NumNetGenes, 2);
  EXPECT_EQ(net.NetGenes(1), 2);
  EXPECT_EQ(net.NetGenes(2), 5);
  EXPECT_EQ(net.NumCombinations, 9);
  EXPECT_EQ(net.NumNetETs, 2);
  EXPECT_EQ(net.NetETs(1), 1);
  EXPECT_EQ(net.NetETs(2), 2);
  EXPECT_EQ(net.NetTrait, 3);
  EXPECT_EQ(net.NetFitnessType, 0);
  EXPECT_EQ(net.NetValues(9), 9.0f);
  EXPECT_NE(log().find("\r\n\t\tReading Epistatic Network details...  1"), std::string::npos);
}

TEST_F(ReadNetworksTest, UnnamedNumbersAreNetworksWithoutGenes) {
  // Networks 1 and 3 are named; network 2 has no genes and one value; network 3 is random.
  const std::string genes = naming_gene(2, 1, 1, 2, 1) + naming_gene(2, 1, 1, 2, 3);
  // Network 1 takes 3 values for its one two-allele gene; network 2 is named by no gene, so it has
  // one combination and the single value 7.5; network 3 has fitness type 1 and no values are read.
  const std::string records = "1\n0\n1 2 3\n2\n0\n7.5\n3\n1\n";
  ASSERT_EQ(read(1, 1, genes, 2, records + "! end\n"), JobStatus::GoOn) << log();
  EXPECT_EQ(sys().NumNetworks, 3);
  EXPECT_EQ(sys().Networks(2).NumNetGenes, 0);
  EXPECT_EQ(sys().Networks(2).NumCombinations, 1);
  EXPECT_EQ(sys().Networks(2).NetValues(1), 7.5f);
  EXPECT_EQ(sys().Networks(3).NetFitnessType, 1);
  EXPECT_EQ(sys().Networks(3).NetValues(3), 0.0f);
}

TEST_F(ReadNetworksTest, OneEnvironmentTypeInTwoSlotsIsListedOnce) {
  // One gene with two trait slots, both naming network 1 in ET 1: the ET is listed once and its
  // second entry stays 0.
  const std::string gene = "1\n1 0.5 2 2\n1 1 2 1\n2 1 2 1\n";
  ASSERT_EQ(read(1, 2, gene, 1, "1\n0\n1 2 3\n"), JobStatus::GoOn) << log();
  const brlib::EpistaticNetwork& net = sys().Networks(1);
  EXPECT_EQ(net.NumNetETs, 2);
  EXPECT_EQ(net.NetETs(1), 1);
  EXPECT_EQ(net.NetETs(2), 0);
  EXPECT_EQ(net.NetTrait, 2);  // the last slot met
}

TEST_F(ReadNetworksTest, NoNetworkNoSection) {
  ASSERT_EQ(read(1, 1, additive_gene(1), 1, ""), JobStatus::GoOn) << log();
  EXPECT_EQ(sys().NumNetworks, 0);
  // With no network named, the section is neither read nor logged.
  EXPECT_EQ(log().find("Epistatic"), std::string::npos);
}

TEST_F(ReadNetworksTest, NetworkFailures) {
  struct Case {
    const char* what;
    std::string genes;
    int num_genes;
    std::string records;
    int code;
  };
  // Each ten-allele gene has 10 × 11 / 2 = 55 genotypes.
  std::string big;  // seven genes of ten alleles: 55^7 combinations
  for (int g = 1; g <= 7; ++g) big += naming_gene(10, 1, 1, 2, 1);
  const Case cases[] = {
      {"fitness type", naming_gene(2, 1, 1, 2, 1), 1, "1\nx\n", 133},
      {"too few values", naming_gene(2, 1, 1, 2, 1), 1, "1\n0\n1 2\n", 134},
      {"more combinations than the target genotypes enumerate", big, 7, "1\n0\n", 134},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(read(1, 1, c.genes, c.num_genes, c.records), JobStatus::Failed) << c.what;
    EXPECT_TRUE(ends_with_failure(c.code, 1)) << c.what << "\n" << log();
    // The oversized network fails before its value table is made.
    if (c.code == 134 && c.num_genes == 7) {
      EXPECT_FALSE(sys().Networks(1).NetValues.made());
    }
    TearDown();
  }
}

TEST_F(ReadNetworksTest, PluginRecords) {
  const std::string genes = naming_gene(2, 1, 2, 3, 2) + additive_gene(2);
  // A plug-in record is a number, name, file, type and an active flag; the file takes only the
  // first word of its line, so "my table.txt" is held as "my".
  const std::string records =
      "1\nfirst\nlookup.txt\n101\n1\n"
      "2\nsecond\nmy table.txt  ! the rest is not read\n101\n0\n";
  // With the sixth flag set, each plug-in record has a name line.
  ASSERT_EQ(read(2, 1, genes, 2, records, "0 0 0 0 0 1 0"), JobStatus::GoOn) << log();
  EXPECT_EQ(sys().NumPlugins, 2);
  // Plug-in 1 is named by no gene, so it has none; gene 1 names plug-in 2 in both ETs.
  EXPECT_EQ(sys().Plugins(1).NumPluginGenes, 0);
  const brlib::PluginModel& p = sys().Plugins(2);
  EXPECT_EQ(p.PluginName, brlib::fit("second", 30));
  EXPECT_EQ(p.PluginFile, brlib::fit("my", 30));
  EXPECT_EQ(p.PluginType, 101);
  EXPECT_EQ(p.PluginActive, 0);
  EXPECT_EQ(p.NumPluginGenes, 1);
  EXPECT_EQ(p.PluginGenes(1), 1);
  EXPECT_EQ(p.NumPluginETs, 2);
  EXPECT_EQ(p.PluginETs(2), 2);
  EXPECT_NE(log().find("\r\n\t\tReading Gene-To-Phenotype plugin details...  1  2"), std::string::npos);
  // Reset before a second read, in which a plug-in type that is not a number fails with item 1.
  SetUp();
  EXPECT_EQ(read(2, 1, genes, 2, "1\nfirst\nlookup.txt\nx\n", "0 0 0 0 0 1 0"), JobStatus::Failed);
  EXPECT_TRUE(ends_with_failure(113, 1)) << log();
}

}  // namespace
