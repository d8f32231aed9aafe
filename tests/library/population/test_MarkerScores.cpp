// Marker scores: sums of the marker values of the genotype classes at the marker loci.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_MarkerScores.h"
#include "GESystem.h"
#include "Population.h"

namespace brlib {
namespace {

struct Locus {
  int alleles;
  std::vector<float> values;  // marker value per genotype class; empty: no marker row
};

// A G-E system whose genes are the given loci, all listed in trait 0 (the marker set).
void make_marker_system(int marker_switch, const std::vector<Locus>& loci, bool listed = true) {
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  GESystem& ges = ge_system();
  ges.MarkerSwitch = marker_switch;
  ges.NumGenes = int(loci.size());
  ges.Genes.make(1, ges.NumGenes);
  for (int g = 1; g <= ges.NumGenes; ++g) {
    Gene& gene = ges.Genes(g);
    gene.NumAlleles = std::int8_t(loci[g - 1].alleles);
    if (!loci[g - 1].values.empty()) {
      gene.MarkerType = 2;
      gene.MarkerValue.make(1, int(loci[g - 1].values.size()));
      for (int q = 1; q <= int(loci[g - 1].values.size()); ++q) gene.MarkerValue(q) = loci[g - 1].values[q - 1];
    }
  }
  ges.Traits.make(0, 0);
  Trait& markers = ges.Traits(0);
  markers.NumTraitGenes = listed ? ges.NumGenes : 0;
  markers.TraitGenes.make(1, markers.NumTraitGenes);
  for (int k = 1; k <= markers.NumTraitGenes; ++k) markers.TraitGenes(k) = k;
}

using Genotype = std::vector<std::pair<int, int>>;  // per gene: homologue 1, homologue 2

// A population with the given individuals and its marker scores made, all set to a stale 9.
Population make_scored_population(const std::vector<Genotype>& individuals) {
  Population pop;
  pop.PopSize = int(individuals.size());
  BRLIB_INITIALISE(int(RecordPart::Genotypes), pop);
  BRLIB_INITIALISE(int(RecordPart::MarkerScores), pop);
  for (int i = 1; i <= pop.PopSize; ++i) {
    for (int g = 1; g <= int(individuals[i - 1].size()); ++g) {
      pop.Genotype(i, g, 1) = std::int8_t(individuals[i - 1][g - 1].first);
      pop.Genotype(i, g, 2) = std::int8_t(individuals[i - 1][g - 1].second);
    }
    pop.MarkerScore(i) = 9.0f;
  }
  return pop;
}

class MarkerScores : public ::testing::Test {
protected:
  void TearDown() override { BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord)); }
};

TEST_F(MarkerScores, SumTheMarkerValuesOfTheUnorderedPairs) {
  make_marker_system(1, {{2, {1.0f, 0.5f, 0.0f}}, {2, {1.0f, 0.5f, 0.0f}}, {3, {10, 20, 30, 40, 50, 60}}});
  Population pop = make_scored_population({
      {{2, 1}, {1, 1}, {1, 1}},  // 0.5 + 1 + 10
      {{1, 2}, {1, 1}, {1, 1}},  // homologues exchanged: the same
      {{2, 2}, {2, 2}, {3, 2}},  // 0 + 0 + class 5 of 6
      {{1, 1}, {1, 1}, {1, 3}},  // 1 + 1 + class 3
  });
  BRLIB_MARKERSCORES(pop);
  EXPECT_FLOAT_EQ(pop.MarkerScore(1), 11.5f);
  EXPECT_FLOAT_EQ(pop.MarkerScore(2), 11.5f);
  EXPECT_FLOAT_EQ(pop.MarkerScore(3), 50.0f);
  EXPECT_FLOAT_EQ(pop.MarkerScore(4), 32.0f);
}

TEST_F(MarkerScores, NoMarkersScoreZero) {
  make_marker_system(0, {{2, {1.0f, 0.5f, 0.0f}}});
  Population off = make_scored_population({{{1, 1}}, {{1, 2}}});
  BRLIB_MARKERSCORES(off);
  EXPECT_EQ(off.MarkerScore(1), 0.0f);
  EXPECT_EQ(off.MarkerScore(2), 0.0f);

  make_marker_system(1, {{2, {1.0f, 0.5f, 0.0f}}}, /*listed=*/false);
  Population none = make_scored_population({{{1, 1}}});
  BRLIB_MARKERSCORES(none);
  EXPECT_EQ(none.MarkerScore(1), 0.0f);
}

TEST_F(MarkerScores, EachAdditionIsRoundedToFloat) {
  // 2^24 + 1 + 1 is 2^24 + 2 in double but stays 2^24 when rounded at every addition.
  make_marker_system(1, {{2, {16777216.0f, 0, 0}}, {2, {1.0f, 0, 0}}, {2, {1.0f, 0, 0}}});
  Population pop = make_scored_population({{{1, 1}, {1, 1}, {1, 1}}});
  BRLIB_MARKERSCORES(pop);
  EXPECT_EQ(pop.MarkerScore(1), 16777216.0f);
}

TEST_F(MarkerScores, AllelesOutsideTheGeneAddNothing) {
  // Genotypes never filled (0) and a locus without a marker row stay inside every table.
  make_marker_system(1, {{2, {1.0f, 0.5f, 0.0f}}, {2, {}}, {2, {4.0f, 2.0f, 1.0f}}});
  Population pop = make_scored_population({{{0, 0}, {1, 1}, {1, 2}}, {{3, 1}, {2, 2}, {2, 2}}});
  BRLIB_MARKERSCORES(pop);
  EXPECT_FLOAT_EQ(pop.MarkerScore(1), 2.0f);
  EXPECT_FLOAT_EQ(pop.MarkerScore(2), 1.0f);
}

}  // namespace
}  // namespace brlib
