/*
 * Tests of the gene section reader. The file header and the environment type and trait records are
 * made by head and ets_and_traits, so only the gene section changes between tests. Each gene is a
 * number line, an optional name, a gene line (chromosome, recombination, allele count, number of
 * trait slots), optional allele names and then its rows, each mapping a trait and environment type
 * to explicit values, midpoint form, a network, a plug-in, or a marker row that starts with 0. The
 * tests check the values stored in the system record; failure cases are checked by code, with the
 * failing gene's number as item.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineJobTest.h"
#include "Engine_ReadGenes.h"

namespace {

using engine::JobStatus;
using enginetest::ets_and_traits;
using enginetest::head;

class ReadGenesTest : public enginetest::EngineJobTest {
protected:
  // Reads a file of `genes` genes, `ets` environment types and `traits` traits whose gene
  // section is `section`, up to step `last`.
  JobStatus read_genes(int genes, int ets, int traits, const std::string& section, int last = 5,
                       const std::string& flags = "0 0 0 0 0 0 0") {
    return run_steps(head(genes, ets, traits, flags) + ets_and_traits(ets, traits) + section, last);
  }
  // The reference points into the system record, which the next SetUp replaces.
  static const brlib::Gene& gene(int g) { return sys().Genes(g); }
};

TEST_F(ReadGenesTest, QtlRowsPerEnvironmentTypeAndAMarkerOfAnotherGene) {
  // The second row starts with a blank and keeps trait 1, adding environment type 2; gene 2 has no
  // trait slots, so its one row is a marker row.
  const std::string section =
      "1\n1 0.5 2 1\n"
      "1 1 1 0 1.0 2.0 3.0\n"
      "  2 1 0 4.0 5.0 6.0\n"
      "2\n1 0.2 2 0\n"
      "0 2 5\n";
  ASSERT_EQ(read_genes(2, 2, 1, section), JobStatus::GoOn) << log();
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(gene(1).GenoValue(1, 1, c), float(c));
    EXPECT_EQ(gene(1).GenoValue(1, 2, c), float(c + 3));
  }
  EXPECT_EQ(gene(1).GeneTraits(1), 1);
  EXPECT_EQ(gene(2).MarkerType, 2);
  EXPECT_EQ(gene(2).MarkerGene, 5);
  EXPECT_EQ(gene(2).MarkerInput, 2);
  // With no trait slots, the gene's trait table is never made.
  EXPECT_FALSE(gene(2).GeneTraits.made());
}

TEST_F(ReadGenesTest, MarkerRowBeforeTheQtlRowsOfASlot) {
  const std::string section =
      "1\n1 0.5 2 1\n"
      "0 0 1.5 2.5 3.5\n"
      "1 1 1 0 1.0 2.0 3.0\n";
  ASSERT_EQ(read_genes(1, 1, 1, section), JobStatus::GoOn) << log();
  EXPECT_EQ(gene(1).GeneTraits(1), 1);
  EXPECT_EQ(gene(1).MarkerType, 3);
  EXPECT_EQ(gene(1).MarkerValue(2), 2.5f);
  EXPECT_EQ(gene(1).GenoValue(1, 1, 3), 3.0f);
}

TEST_F(ReadGenesTest, MidpointAdditiveAndDominanceGiveGenotypeValues) {
  // Midpoint 10, additive 2, dominance 1 give AA = 10 + 2 = 12, Aa = 10 + 1 = 11 and aa = 10 - 2 =
  // 8; the effect type is stored as 0, and GeneEffects keeps the three inputs.
  ASSERT_EQ(read_genes(1, 1, 1, "1\n1 0.5 2 1\n1 1 1 -1 10 2 1\n"), JobStatus::GoOn) << log();
  EXPECT_EQ(gene(1).EffectType(1, 1), 0);
  EXPECT_EQ(gene(1).GenoValue(1, 1, 1), 12.0f);
  EXPECT_EQ(gene(1).GenoValue(1, 1, 2), 11.0f);
  EXPECT_EQ(gene(1).GenoValue(1, 1, 3), 8.0f);
  EXPECT_EQ(gene(1).GeneEffects(1, 1, 1), 10.0f);
  EXPECT_EQ(gene(1).GeneEffects(1, 1, 3), 1.0f);
  // Resets the reader before a second file is read in the same test.
  SetUp();
  // One allele: AA only.
  ASSERT_EQ(read_genes(1, 1, 1, "1\n1 0.5 1 1\n1 1 1 -1 10 2 1\n"), JobStatus::GoOn) << log();
  // With one allele only the AA genotype is held, and it still takes m + a = 12.
  ASSERT_EQ(gene(1).GenoValue.extent(3), 1u);
  EXPECT_EQ(gene(1).GenoValue(1, 1, 1), 12.0f);
}

TEST_F(ReadGenesTest, RandomEffectsNetworksAndPluginsStoreTheirColumn) {
  // The four networks and two plug-ins named take records of their own after the genes.
  const std::string section =
      "1\n1 0.5 2 1\n1 1 1 2\n  2 2 4\n  3 3 2\n" + std::string(4, '\n');
  // Slot 1 has storage 2, slot 2 names network 4 and slot 3 names plug-in 2; the four blank lines
  // stand in for the records that follow the genes.
  ASSERT_EQ(read_genes(1, 3, 1, section, 5), JobStatus::GoOn) << log();
  EXPECT_EQ(gene(1).EffectType(1, 1), 2);
  EXPECT_EQ(gene(1).GeneNetwork(1, 2), 4);
  EXPECT_EQ(gene(1).GenePlugin(1, 3), 2);
  EXPECT_EQ(gene(1).EffectType(1, 2), 0);
  // No genotype values are read for the storage 2 slot, so they stay at 0.
  EXPECT_EQ(gene(1).GenoValue(1, 1, 1), 0.0f);
}

TEST_F(ReadGenesTest, NamesAndAlleleNames) {
  const std::string section = "1\nGene one\n1 0.5 2 1\nBig\n  small\n1 1 1 1\n";
  // The third and fourth flags add a gene name line after the number and one name line per allele
  // after the gene line; both keep leading blanks.
  ASSERT_EQ(read_genes(1, 1, 1, section, 5, "0 0 1 1 0 0 0"), JobStatus::GoOn) << log();
  EXPECT_EQ(gene(1).GeneName, brlib::fit("Gene one", 30));
  EXPECT_EQ(gene(1).AlleleNames(1), brlib::fit("Big", 15));
  EXPECT_EQ(gene(1).AlleleNames(2), brlib::fit("  small", 15));
}

TEST_F(ReadGenesTest, QtlRowValuesMayRunOverTwoLines) {
  ASSERT_EQ(read_genes(1, 1, 1, "1\n1 0.5 2 1\n1 1 1 0 1.0\n 2.0 3.0\n"), JobStatus::GoOn) << log();
  EXPECT_EQ(gene(1).GenoValue(1, 1, 3), 3.0f);
}

TEST_F(ReadGenesTest, FirstGeneWithNumberZeroStandsForAllGenes) {
  // Gene number 0 first: the one block fills all four genes, and the log still lists each gene
  // number.
  const std::string section = "0\n1 0.5 2 1\n1 1 1 0 1.0 2.0 3.0\n";
  const std::string rest = "0\n0 0\n";  // no populations, diagnostic options
  ASSERT_EQ(read_all(head(4, 1, 1) + ets_and_traits(1, 1) + section + rest), JobStatus::GoOn) << log();
  EXPECT_NE(log().find("Reading Gene details...  1  2  3  4\r\n"), std::string::npos);
  for (int g = 2; g <= 4; ++g) {
    EXPECT_EQ(gene(g).GenoValue(1, 1, 2), 2.0f);
    EXPECT_EQ(gene(g).GeneTraits(1), 1);
    EXPECT_EQ(gene(g).RecombFreq, 0.5f);
  }
  EXPECT_EQ(data().NumPopulations, 0);
}

TEST_F(ReadGenesTest, LaterGeneWithNumberZeroReplacesTheGenesBeforeIt) {
  const std::string section =
      "1\n1 0.5 2 1\n1 1 1 0 1 1 1\n"
      "2\n1 0.1 2 1\n1 1 1 0 2 2 2\n"
      "0\n1 0.2 2 1\n1 1 1 0 3 3 3\n";
  ASSERT_EQ(read_genes(4, 1, 1, section), JobStatus::GoOn) << log();
  // Gene 1 keeps its own values, while genes 2 to 4, including gene 2 read before, take the zero
  // block's values.
  EXPECT_EQ(gene(1).GenoValue(1, 1, 1), 1.0f);
  for (int g = 2; g <= 4; ++g) {
    EXPECT_EQ(gene(g).GenoValue(1, 1, 1), 3.0f) << g;
    EXPECT_EQ(gene(g).RecombFreq, 0.2f) << g;
  }
}

TEST_F(ReadGenesTest, FailuresNameTheirGene) {
  struct Case {
    const char* what;
    std::string section;
    int code;
  };
  // Every case follows a valid gene 1 with a faulty gene 2, so each failure names item 2.
  const std::string good = "1\n1 0.5 2 1\n1 1 1 0 1 2 3\n";
  const Case cases[] = {
      {"number record", good + "x\n", 117},
      {"gene line over two lines", good + "2\n1\n0.5 2 1\n1 1 1 0 1 2 3\n", 120},
      {"gene line without trait slots", good + "2\n1 0.5 2\nx\n", 122},
      {"alleles beyond a byte", good + "2\n1 0.5 300 1\n", 120},
      {"comment inside the block", good + "2\n1 0.5 2 1\n! values\n1 1 1 0 1 2 3\n", 123},
      {"row after a marker row", good + "2\n1 0.5 2 1\n0 -1\nx\n", 124},
      {"mapping type 4", good + "2\n1 0.5 2 1\n1 1 4 0\n", 149},
      {"effect storage", good + "2\n1 0.5 2 1\n1 1 1 x\n", 126},
      {"genotype values", good + "2\n1 0.5 2 1\n1 1 1 0 1 2 x\n", 127},
      {"m,a,d with three alleles", good + "2\n1 0.5 3 1\n1 1 1 -1\n", 128},
      {"m,a,d values", good + "2\n1 0.5 2 1\n1 1 1 -1 1 x\n", 129},
      {"network column", good + "2\n1 0.5 2 1\n1 1 2 x\n", 125},
      {"plug-in column", good + "2\n1 0.5 2 1\n1 1 3 x\n", 150},
      {"marker row", good + "2\n1 0.5 2 0\n0 x\n", 130},
      {"second marker row", good + "2\n1 0.5 2 2\n0 -1\n1 1 1 1\n0 -1\n1 1 1 1\n", 130},
      {"marker values", good + "2\n1 0.5 2 0\n0 0 1 x\n", 131},
      {"marked gene", good + "2\n1 0.5 2 0\n0 1 x\n", 132},
  };
  for (const Case& c : cases) {
    SetUp();
    // Two traits let the second gene use trait numbers beyond the first.
    EXPECT_EQ(read_genes(2, 1, 2, c.section), JobStatus::Failed) << c.what;
    EXPECT_TRUE(ends_with_failure(c.code, 2)) << c.what << "\n" << log();
    TearDown();
  }
}

}  // namespace
