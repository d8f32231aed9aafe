// The G-E system record and the population record: making and releasing by code.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Bounded.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "FileTables.h"
#include "GESystem.h"
#include "IndexFaultCheck.h"
#include "Population.h"
#include "runtime/IndexFault.h"
#include "runtime/Stop.h"

namespace brlib {
namespace {

// Drives the shared G-E system record and Population records through BRLIB_INITIALISE and
// BRLIB_CLOSEDOWN, checking code by code which arrays each call makes or releases, their shapes
// and fill, and which scalars stay put. Helpers load a system as a reader would, take snapshots of
// which population parts or statistics arrays exist, and compare them with expected tables. The
// G-E system is one record reached through ge_system(), so the fixture releases it before and
// after every test; code 9 with no population is that release. Parts that need another part, such
// as values needing genotypes, must be made in that order. A last test checks the bounds of the
// array types.
constexpr int kRelease = 9;

// A system as a reader leaves it: T traits, E environment types, genes with the given alleles.
void load_system(int T, int E, const std::vector<int>& alleles) {
  // Counts are set to match the tables made below. For example, load_system(2, 3, {2, 2, 4}) gives
  // Traits 0..2, ETs 1..3 and Genes 1..3 with 2, 2 and 4 alleles.
  GESystem& ge = ge_system();
  ge.NumTraits = T;
  ge.NumETs = E;
  ge.NumGenes = int(alleles.size());
  ge.ETs.make(1, E);
  // Traits starts at 0 because slot 0 holds the marker set, which
  // ReleaseFreesEveryListOfAFilledSystem fills with no real traits.
  ge.Traits.make(0, T);
  ge.Genes.make(1, ge.NumGenes);
  // Only NumAlleles is written; the rebuild at the end of ReleaseFreesEveryListOfAFilledSystem
  // checks that the other gene fields come out as defaults.
  for (int g = 1; g <= ge.NumGenes; ++g) ge.Genes(g).NumAlleles = std::int8_t(alleles[g - 1]);
}

// Releasing in both SetUp and TearDown means every test starts and ends with an empty G-E system,
// whatever an earlier or failed test left behind.
class Records : public ::testing::Test {
protected:
  void SetUp() override { BRLIB_CLOSEDOWN(kRelease); }
  void TearDown() override { BRLIB_CLOSEDOWN(kRelease); }
};

// ---------------------------------------------------------------- G-E system

void expect_empty_system(const GESystem& ge) {
  EXPECT_EQ(ge.AlleleModel + ge.EpistasisSwitch + ge.MarkerSwitch + ge.RandomModelsSwitch + ge.PluginSwitch, 0);
  EXPECT_EQ(ge.ETNamesDefined + ge.TraitNamesDefined + ge.GeneNamesDefined + ge.AlleleNamesDefined +
                ge.NetworkNamesDefined + ge.PluginNamesDefined + ge.PopNamesDefined,
            0);
  EXPECT_EQ(ge.GESeed, 0);
  EXPECT_EQ(ge.NumGenes, 0);
  EXPECT_EQ(ge.NumETs, 0);
  EXPECT_EQ(ge.NumTraits, 0);
  EXPECT_EQ(ge.NumNetworks, 0);
  EXPECT_EQ(ge.NumPlugins, 0);
  // The reset values are not all zero: NumModels goes back to 1 and ModelLabel to its blank-count
  // label.
  EXPECT_EQ(ge.NumModels, 1);
  EXPECT_EQ(ge.ModelLabel, "E(NK)=              ");
  EXPECT_FALSE(ge.ETs.made());
  EXPECT_FALSE(ge.Traits.made());
  EXPECT_FALSE(ge.Chromosomes.made());
  EXPECT_FALSE(ge.Genes.made());
  EXPECT_FALSE(ge.Networks.made());
  EXPECT_FALSE(ge.Plugins.made());
  EXPECT_FALSE(ge.TargetGenotype.made());
  EXPECT_FALSE(ge.BestValue.made());
  EXPECT_FALSE(ge.WorstGenotype.made());
  EXPECT_FALSE(ge.WorstValue.made());
  // EffectsSeed sits in the file tables, yet the system release resets it too.
  EXPECT_EQ(file_tables().EffectsSeed, 0);
}

TEST_F(Records, DefaultElementsAreTheRecordKindsDefaults) {
  const Gene g;
  // Names are fixed-width, 30 blanks by default; the trait name below is checked for the same
  // width.
  EXPECT_EQ(g.GeneName, std::string(30, ' '));
  EXPECT_EQ(g.GeneChromosome, 1);
  EXPECT_EQ(g.NumAlleles, 2);
  EXPECT_EQ(g.AlleleOfInterest, 1);
  EXPECT_EQ(g.BackgroundAllele, 0);
  EXPECT_EQ(g.RecombFreq, 0.5f);
  EXPECT_EQ(g.NumGeneTraits, 1);
  EXPECT_FALSE(g.GenoValue.made());
  const EpistaticNetwork n;
  EXPECT_EQ(n.NetTrait, 1);
  EXPECT_EQ(n.NetFitnessType, 0);
  const PluginModel p;
  EXPECT_EQ(p.PluginFile, std::string(30, ' '));
  EXPECT_EQ(p.PluginTrait, 1);
  EXPECT_EQ(p.PluginActive, 1);
  const TPEEntity e;
  EXPECT_EQ(e.EntityKind, 1);
  EXPECT_FALSE(e.TPEValues.made());
  EXPECT_EQ(EnvironmentType().ETFreq, 0.0f);
  EXPECT_EQ(Trait().TraitName.size(), 30u);
}

TEST_F(Records, ReleaseOfAnEmptySystemOnlyResetsTheScalars) {
  GESystem& ge = ge_system();
  ge.AlleleModel = 1;
  ge.PopNamesDefined = 1;
  ge.GESeed = 77;
  ge.NumModels = 5;
  ge.NumGenes = 4;  // counts without tables: release must go by the tables
  ge.NumTraits = 2;
  ge.NumChromosomes = 3;
  ge.ModelLabel = "E(NK)=12            ";
  file_tables().EffectsSeed = 991;
  // After this release every scalar set above is back to its reset value except NumChromosomes.
  BRLIB_CLOSEDOWN(kRelease);
  expect_empty_system(ge);
  EXPECT_EQ(ge.NumChromosomes, 3) << "release keeps NumChromosomes";
  BRLIB_CLOSEDOWN(kRelease);  // twice in a row
  expect_empty_system(ge);
}

TEST_F(Records, ReleaseFreesEveryListOfAFilledSystem) {
  load_system(0, 2, {2, 3});  // no traits but the marker set
  GESystem& ge = ge_system();
  ge.NumChromosomes = INT_MIN;  // what the reader derives for no chromosomes
  ge.EpistasisSwitch = 1;
  ge.NumNetworks = 1;
  ge.NumPlugins = 1;
  Trait& markers = ge.Traits(0);
  markers.NumTraitGenes = 1;
  markers.TraitGenes.make(1, 1, 2);
  markers.GeneTraitSlot.make(1, 1, 1);
  markers.AdditiveGenes.make(1, 0);
  markers.TraitNetworks.make(1, 0);
  markers.TraitPlugins.make(1, 0);
  markers.NumTPEEntities = 1;
  markers.TPEEntities.make(1, 1);
  // Tables nested two levels down, TPEValues within TPEEntities within Traits(0), are among what
  // the release must free.
  markers.TPEEntities(1).TPEValues.make(1, 3, 1.0f);
  Gene& g1 = ge.Genes(1);
  g1.GeneTraits.make(1, 1, 1);
  g1.GenoValue.make(1, 1, 1, 2, 1, 3, 0.0f);
  Gene& marker = ge.Genes(2);  // marker locus only: no slot tables
  // With no gene traits and no GeneTraits or GenoValue tables, the release must cope with a gene
  // whose nested tables were never made.
  marker.NumGeneTraits = 0;
  marker.MarkerType = 2;
  marker.MarkerValue.make(1, 6, 1.0f);
  ge.Networks.make(1, 1);
  ge.Networks(1).NetGenes.make(1, 2, 1);
  ge.Networks(1).NetValues.make(1, 18, 0.0f);
  ge.Plugins.make(1, 1);
  ge.Plugins(1).PluginETs.make(1, 1, 1);
  ge.TargetGenotype.make(1, 3, 1, 2, 1, 2, 1);
  ge.BestValue.make(0, 0, 1, 3, 0.0f);
  ge.WorstGenotype.make(1, 3, 1, 2, 1, 2, 1);
  ge.WorstValue.make(0, 0, 1, 3, 0.0f);
  file_tables().EffectsSeed = 5;

  BRLIB_CLOSEDOWN(kRelease);
  expect_empty_system(ge);
  EXPECT_EQ(ge.NumChromosomes, INT_MIN);

  // A new system can be built on the released one.
  load_system(1, 1, {2});
  // The rebuilt gene starts from defaults, with one gene trait and no GeneTraits table carried
  // over from g1 above.
  EXPECT_EQ(ge.Genes(1).NumGeneTraits, 1);
  EXPECT_FALSE(ge.Genes(1).GeneTraits.made());
}

// ---------------------------------------------------------------- population parts

struct Made {
  // One flag per population part, in the order made_parts fills them.
  bool genotype, parents, gene_freq, values, marker_score, ind_name, stats;
  // The defaulted comparison lets EXPECT_EQ compare snapshots; Made{} is all false, meaning
  // nothing made.
  bool operator==(const Made&) const = default;
};

Made made_parts(const Population& p) {
  // Each part is judged by one array: GValue stands for the values part and TraitMean for
  // statistics, which the default StatSwitch makes (see DefaultRecordMakesTraitMeansOnly).
  return {p.Genotype.made(),        p.Parents.made(),     p.GeneFreq.made(),      p.Values.GValue.made(),
          p.MarkerScore.made(),     p.IndName.made(),     p.Stats.TraitMean.made()};
}

std::ostream& operator<<(std::ostream& os, const Made& m) {
  // Streams the seven flags as a run of 0s and 1s, so a failed comparison prints, for example,
  // 1100000 for genotype and parents only.
  return os << m.genotype << m.parents << m.gene_freq << m.values << m.marker_score << m.ind_name << m.stats;
}

// Makes every part of the population (genotypes, gene frequencies, values, scores, names, stats).
void make_all(Population& p) {
  // Code 2 comes before 3 because code 3 stops fatally when no genotypes exist. Code 2 also makes
  // genotypes and parents, so code 1 is not needed.
  for (int code : {2, 3, 4, 6, 5}) BRLIB_INITIALISE(code, p);
}

TEST_F(Records, EachCodeMakesAndReleasesItsOwnPart) {
  load_system(2, 3, {2, 2, 4});
  struct Case {
    int code;
    Made made;
  };
  // Code 3 is absent because it needs genotypes. Closing with the code that made the parts frees
  // everything that code made; code 2, for example, frees genotype and parents as well as gene
  // frequencies.
  const Case cases[] = {
      {1, {true, true, false, false, false, false, false}},
      {2, {true, true, true, false, false, false, false}},
      {4, {false, false, false, false, true, false, false}},
      {5, {false, false, false, false, false, false, true}},
      {6, {false, false, false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    // A fresh Population each round keeps one code's parts from hiding another's.
    Population p;
    p.PopSize = 4;
    BRLIB_INITIALISE(c.code, p);
    EXPECT_EQ(made_parts(p), c.made);
    BRLIB_CLOSEDOWN(c.code, p);
    EXPECT_EQ(made_parts(p), Made{});
  }
}

TEST_F(Records, MadeArraysAreSizedByTheCountsAndFilled) {
  load_system(2, 3, {2, 3, 2});
  Population p;
  p.PopSize = 5;
  BRLIB_INITIALISE(2, p);
  // Genotype is indexed (individual, gene, homologue). With PopSize 5 and 3 genes, (5, 3, 2) is
  // the last element, and it is zero-filled.
  EXPECT_EQ(p.Genotype.pop_size(), 5);
  EXPECT_EQ(p.Genotype.num_genes(), 3);
  EXPECT_EQ(p.Genotype(5, 3, 2), 0);
  // Parents is PopSize by 2, one row per individual.
  EXPECT_EQ(p.Parents.upper(1), 5);
  EXPECT_EQ(p.Parents.upper(2), 2);
  ASSERT_EQ(p.GeneFreq.size(), 3u);
  const int alleles[] = {2, 3, 2};
  for (int g = 1; g <= 3; ++g) {
    const GeneFrequencyRecord& r = p.GeneFreq(g);
    EXPECT_EQ(r.AlleleOrderType, 2);
    EXPECT_EQ(r.SamplingType, 2);
    EXPECT_EQ(r.ZygosityType, 1);
    EXPECT_EQ(r.LDType, 1);
    EXPECT_EQ(r.CopyGene, 0);
    // AlleleFreq length follows each gene's NumAlleles: 2, 3, 2.
    EXPECT_EQ(r.AlleleFreq.size(), std::size_t(alleles[g - 1]));
    for (float f : r.AlleleFreq) EXPECT_EQ(f, 0.0f);
  }

  // Value array sizes come from these two counts, set before code 3, not from the G-E system:
  // NumValueTraits is 3 while the system has 2 traits.
  p.Values.NumEnvSlots = 2;
  p.Values.NumValueTraits = 3;
  BRLIB_INITIALISE(3, p);
  EXPECT_EQ(p.Values.EnvSlotET.upper(1), 5);
  EXPECT_EQ(p.Values.EnvSlotET.upper(2), 2);
  EXPECT_EQ(p.Values.ValueTraits.size(), 3u);
  // 5 individuals * 3 value traits * 2 environment slots = 30 elements.
  EXPECT_EQ(p.Values.GValue.size(), 5u * 3 * 2);
  EXPECT_EQ(p.Values.PValue.upper(3), 2);
  EXPECT_EQ(p.Values.MeanP.upper(1), 3);
  for (int v : p.Values.ValueTraits) EXPECT_EQ(v, 0);

  BRLIB_INITIALISE(6, p);
  // Each name is 12 blanks.
  for (const std::string& name : p.IndName) EXPECT_EQ(name, "            ");
}

TEST_F(Records, GenotypeKeepsTheGenesOfOneHomologueTogether) {
  load_system(1, 1, {2, 2, 2, 2});
  Population p;
  p.PopSize = 3;
  BRLIB_INITIALISE(1, p);
  p.Genotype(2, 3, 2) = 7;
  // The view covers the 4 genes of individual 2, homologue 2. The address check shows these genes
  // are adjacent in memory and the view points into Genotype itself.
  auto run = p.Genotype.homologue(2, 2);
  EXPECT_EQ(run.size(), 4u);
  EXPECT_EQ(run(3), 7);
  EXPECT_EQ(&run(1) + 3, &p.Genotype(2, 4, 2));
  // The other homologue of the same gene is untouched.
  EXPECT_EQ(p.Genotype(2, 3, 1), 0);
}

TEST_F(Records, FailuresOfInitialiseEndTheProgramWithTheirMessages) {
  load_system(1, 1, {2});
  // Both 0 and a negative size stop codes 1 and 2 with the message tested below.
  for (int size : {0, -3}) {
    for (int code : {1, 2}) {
      Population p;
      p.PopSize = size;
      try {
        BRLIB_INITIALISE(code, p);
        ADD_FAILURE() << "no stop for PopSize " << size;
      } catch (const rt::Fatal& e) {
        EXPECT_STREQ(e.what(), "*** Error in Brlib_Initialise *** : Pop size = 0");
      }
      // The stop comes before anything is made.
      EXPECT_EQ(made_parts(p), Made{});
    }
  }
  Population p;
  p.PopSize = 2;
  try {
    BRLIB_INITIALISE(3, p);
    ADD_FAILURE() << "no stop without genotypes";
  } catch (const rt::Fatal& e) {
    EXPECT_STREQ(e.what(), "*** Error in Brlib_Initialise *** : Population not created!");
  }
  // The failed code 3 leaves no value arrays behind.
  EXPECT_FALSE(p.Values.EnvSlotET.made());
}

TEST_F(Records, CodeOneOnAFullPopulationStartsAgainFromAnEmptyOne) {
  load_system(2, 2, {2, 2});
  Population p;
  p.PopSize = 3;
  make_all(p);
  // Nonzero marks prove that the remake below zero-fills rather than keeping old contents.
  p.Genotype(1, 1, 1) = 2;
  p.Parents(1, 1) = 9;
  p.PopSize = 6;
  ge_system().NumGenes = 1;  // sizes follow the counts of the moment
  // Code 1 releases every part, not just genotype and parents, then remakes those two at the new
  // PopSize 6 and NumGenes 1.
  BRLIB_INITIALISE(1, p);
  EXPECT_EQ(made_parts(p), (Made{true, true, false, false, false, false, false}));
  EXPECT_EQ(p.Genotype.pop_size(), 6);
  EXPECT_EQ(p.Genotype.num_genes(), 1);
  EXPECT_EQ(p.Genotype(1, 1, 1), 0);
  EXPECT_EQ(p.Parents(1, 1), 0);
  EXPECT_EQ(p.PopSize, 6);
  // Puts NumGenes back to match the 2-gene Genes table before TearDown releases the system.
  ge_system().NumGenes = 2;
}

TEST_F(Records, CodesWithoutAPartDoNothing) {
  load_system(1, 1, {2});
  Population p;
  p.PopSize = 2;
  for (int code : {0, 7, 9, 10, -1}) BRLIB_INITIALISE(code, p);
  EXPECT_EQ(made_parts(p), Made{});

  make_all(p);
  // Code 7 is left out because it releases the population (see
  // CodeSevenReleasesThePopulationButNotTheScoreRecord), and code 9 is kRelease.
  for (int code : {0, 10, -1}) BRLIB_CLOSEDOWN(code, p);
  EXPECT_EQ(made_parts(p), (Made{true, true, true, true, true, true, true}));
  // The G-E system survives these codes.
  EXPECT_EQ(ge_system().NumGenes, 1);
}

TEST_F(Records, NoEnvironmentSlotsGiveAnEmptySlotDimension) {
  load_system(1, 1, {2});
  Population p;
  p.PopSize = 4;
  p.Values.NumEnvSlots = 0;
  BRLIB_INITIALISE(1, p);
  BRLIB_INITIALISE(3, p);
  EXPECT_TRUE(p.Values.GValue.made());
  // GValue is made yet holds 4 * 1 * 0 = 0 elements, so made() and size() tell different things
  // here.
  EXPECT_EQ(p.Values.GValue.size(), 0u);
  EXPECT_EQ(p.Values.EnvSlotET.size(), 0u);
}

TEST_F(Records, CodeSevenReleasesThePopulationButNotTheScoreRecord) {
  load_system(1, 2, {2, 3});
  Population p;
  p.PopSize = 3;
  p.PopName = "Base population                              ";
  p.StatSwitch(4) = 3;
  ScoreRecord score;
  score.NumScored = 4;
  score.NumChosen = 2;
  // Code 8 with a score record sizes ChosenList from NumChosen (2), and Score and ScoreIndex from
  // NumScored (4).
  BRLIB_INITIALISE(8, p, &score);
  EXPECT_EQ(made_parts(p), Made{}) << "code 8 makes nothing of the population";
  EXPECT_EQ(score.ChosenList.size(), 2u);
  EXPECT_EQ(score.Score.size(), 4u);
  EXPECT_EQ(score.ScoreIndex.size(), 4u);

  BRLIB_CLOSEDOWN(7, p);  // default record: nothing to release
  make_all(p);
  // Code 7 frees every population part, including the Hamming arrays made at StatSwitch(4) = 3. It
  // keeps the ScoreRecord, PopSize and StatSwitch.
  BRLIB_CLOSEDOWN(7, p, &score);
  EXPECT_EQ(made_parts(p), Made{});
  EXPECT_FALSE(p.Stats.IndHammingTraitET.made());
  EXPECT_TRUE(score.Score.made());
  EXPECT_EQ(p.PopSize, 3);
  EXPECT_EQ(p.StatSwitch(4), 3);
  BRLIB_CLOSEDOWN(7, p);  // twice in a row

  make_all(p);
  // Code 8 frees only the score arrays; the population made by make_all is kept.
  BRLIB_CLOSEDOWN(8, p, &score);
  EXPECT_FALSE(score.ChosenList.made());
  EXPECT_FALSE(score.Score.made());
  EXPECT_FALSE(score.ScoreIndex.made());
  EXPECT_EQ(made_parts(p), (Made{true, true, true, true, true, true, true}));
  EXPECT_EQ(ge_system().NumGenes, 2) << "codes 7 and 8 leave the G-E system alone";
}

// ---------------------------------------------------------------- statistics levels

// Names and element counts of the statistics arrays that are made.
std::set<std::string> made_statistics(const PopulationStatistics& s) {
  std::set<std::string> out;
  // Only made arrays are recorded, so comparing sets checks both that the expected arrays exist
  // and that no others do.
  auto add = [&](const char* name, bool made) {
    if (made) out.insert(name);
  };
  add("TraitMean", s.TraitMean.made());
  add("TraitAD", s.TraitAD.made());
  add("IndTraitValue", s.IndTraitValue.made());
  add("IndTraitAD", s.IndTraitAD.made());
  add("TraitMeanET", s.TraitMeanET.made());
  add("TraitADET", s.TraitADET.made());
  add("IndTraitValueET", s.IndTraitValueET.made());
  add("IndTraitADET", s.IndTraitADET.made());
  add("InterestAlleleFreq", s.InterestAlleleFreq.made());
  add("BackAlleleFreq", s.BackAlleleFreq.made());
  add("TraitInterestAlleleFreq", s.TraitInterestAlleleFreq.made());
  add("GeneAlleleStats", s.GeneAlleleStats.made());
  add("TraitFixedLost", s.TraitFixedLost.made());
  add("TraitETFixedLost", s.TraitETFixedLost.made());
  add("HammingET", s.HammingET.made());
  add("HammingTrait", s.HammingTrait.made());
  add("HammingTraitET", s.HammingTraitET.made());
  add("IndHammingTPE", s.IndHammingTPE.made());
  add("IndHammingET", s.IndHammingET.made());
  add("IndHammingTrait", s.IndHammingTrait.made());
  add("IndHammingTraitET", s.IndHammingTraitET.made());
  add("ObservedGenVar", s.ObservedGenVar.made());
  add("TheoreticalVar", s.TheoreticalVar.made());
  add("Heritability", s.Heritability.made());
  add("FreqTable", s.FreqTable.made());
  add("TwoWayTable", s.TwoWayTable.made());
  add("HamClassMarks", s.HamClassMarks.made());
  add("ValueClassMarks", s.ValueClassMarks.made());
  return out;
}

TEST_F(Records, StatisticsLevelsMakeTheirArrays) {
  load_system(2, 3, {2, 4, 3});
  struct Case {
    int statistic, level;
    std::set<std::string> arrays;
  };
  const std::set<std::string> fit1 = {"TraitMean", "TraitAD"};
  const std::set<std::string> ham2 = {"HammingET", "HammingTrait", "HammingTraitET"};
  // Levels past the top of a statistic (1:5, 2:4, 3:4, 4:4, 6:4) make nothing. Variance levels 2
  // to 4 also bring the allele frequency arrays here, where StatSwitch(2) starts at 0;
  // VariancesAskForTheGeneFrequencies shows level 2 raising it to 1.
  const Case cases[] = {
      {1, 1, fit1},
      {1, 2, {"TraitMean", "TraitAD", "IndTraitValue", "IndTraitAD"}},
      {1, 3, {"TraitMean", "TraitAD", "TraitMeanET", "TraitADET"}},
      {1, 4,
       {"TraitMean", "TraitAD", "IndTraitValue", "IndTraitAD", "TraitMeanET", "TraitADET", "IndTraitValueET",
        "IndTraitADET"}},
      {1, 5, {}},
      {2, 1, {"InterestAlleleFreq", "BackAlleleFreq"}},
      {2, 2, {"InterestAlleleFreq", "BackAlleleFreq", "TraitInterestAlleleFreq"}},
      {2, 3, {"GeneAlleleStats"}},
      {2, 4, {}},
      {3, 1, {}},
      {3, 2, {"TraitFixedLost"}},
      {3, 3, {"TraitFixedLost", "TraitETFixedLost"}},
      {3, 4, {}},
      {4, 1, {"HammingET"}},
      {4, 2, ham2},
      {4, 3,
       {"HammingET", "HammingTrait", "HammingTraitET", "IndHammingTPE", "IndHammingET", "IndHammingTrait",
        "IndHammingTraitET"}},
      {4, 4, {}},
      {5, 1, {"ObservedGenVar"}},
      {5, 2, {"TheoreticalVar", "Heritability", "InterestAlleleFreq", "BackAlleleFreq"}},
      {5, 3, {"ObservedGenVar", "TheoreticalVar", "Heritability", "InterestAlleleFreq", "BackAlleleFreq"}},
      {5, 4, {"InterestAlleleFreq", "BackAlleleFreq"}},
      {6, 1, {"FreqTable"}},
      {6, 2, {"TwoWayTable", "HamClassMarks", "ValueClassMarks"}},
      {6, 3, {"FreqTable", "TwoWayTable", "HamClassMarks", "ValueClassMarks"}},
      {6, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("statistic " + std::to_string(c.statistic) + " level " + std::to_string(c.level));
    Population p;
    p.PopSize = 5;
    // The default StatSwitch(1) makes TraitMean and TraitAD, so it is cleared; otherwise every
    // case would include fit1.
    p.StatSwitch(1) = 0;
    p.StatSwitch(c.statistic) = c.level;
    BRLIB_INITIALISE(5, p);
    EXPECT_EQ(made_statistics(p.Stats), c.arrays);
    BRLIB_CLOSEDOWN(5, p);
    EXPECT_TRUE(made_statistics(p.Stats).empty());
  }
}

TEST_F(Records, StatisticsArraysTakeTheirShapesAndSettings) {
  load_system(2, 3, {2, 4, 3});
  Population p;
  p.PopSize = 5;
  // Fitness at level 4; gene frequencies, fixed/lost, Hamming and variances at 3; frequency tables
  // at 2.
  p.StatSwitch = {4, 3, 3, 3, 3, 2};
  p.Stats.HamFreqClasses = 10;
  p.Stats.FixedPercent = 12.5f;
  BRLIB_INITIALISE(5, p);
  const PopulationStatistics& s = p.Stats;
  // Extents 5, 2 and 3 match PopSize, the 2 traits and the 3 environment types of load_system(2,
  // 3, ...).
  EXPECT_EQ(s.IndTraitValueET.extent(1), 5u);
  EXPECT_EQ(s.IndTraitValueET.extent(2), 2u);
  EXPECT_EQ(s.IndTraitValueET.extent(3), 3u);
  EXPECT_EQ(s.TraitETFixedLost.extent(3), 2u);
  EXPECT_EQ(s.TheoreticalVar.extent(3), 3u);
  EXPECT_EQ(s.Heritability.extent(3), 2u);
  EXPECT_EQ(s.IndHammingET.extent(2), 3u);
  // The 10 and 21 match HamFreqClasses set above and ValueFreqClasses at its default.
  EXPECT_EQ(s.TwoWayTable.extent(1), 10u);
  EXPECT_EQ(s.TwoWayTable.extent(2), 21u);
  EXPECT_EQ(s.HamClassMarks.size(), 10u);
  EXPECT_FALSE(s.FreqTable.made());
  // Unlike case 5:3 of StatisticsLevelsMakeTheirArrays, StatSwitch(2) is already 3 here, so the
  // variances level brings no InterestAlleleFreq.
  EXPECT_FALSE(s.InterestAlleleFreq.made()) << "level 3 of gene frequencies makes the allele records only";
  ASSERT_EQ(s.GeneAlleleStats.size(), 3u);
  const std::size_t alleles[] = {2, 4, 3};
  for (int g = 1; g <= 3; ++g) {
    EXPECT_EQ(s.GeneAlleleStats(g).AlleleFreqs.size(), alleles[g - 1]);
    EXPECT_EQ(s.GeneAlleleStats(g).PIC, 0.0f);
    for (float f : s.GeneAlleleStats(g).AlleleFreqs) EXPECT_EQ(f, 0.0f);
  }
  // Walks the flat data() so that every element of the four-index array is checked to be zero.
  for (std::size_t k = 0; k < s.IndHammingTraitET.size(); ++k) EXPECT_EQ(s.IndHammingTraitET.data()[k], 0.0f);
  EXPECT_EQ(s.FixedPercent, 12.5f) << "code 5 leaves the scalars alone";

  BRLIB_CLOSEDOWN(5, p);
  EXPECT_TRUE(made_statistics(s).empty());
  BRLIB_CLOSEDOWN(5, p);  // a second release does nothing
  // Release frees arrays only; the class counts and percent set before making stay.
  EXPECT_EQ(s.HamFreqClasses, 10);
  EXPECT_EQ(s.FixedPercent, 12.5f);
}

TEST_F(Records, VariancesAskForTheGeneFrequencies) {
  load_system(1, 1, {2});
  Population p;
  p.PopSize = 2;
  p.StatSwitch(5) = 2;
  BRLIB_INITIALISE(5, p);
  // Variance level 2 raises a zero gene-frequency switch to 1; level 1 below leaves it at 0.
  EXPECT_EQ(p.StatSwitch(2), 1);
  BRLIB_CLOSEDOWN(5, p);

  Population q;
  q.PopSize = 2;
  q.StatSwitch(5) = 1;
  BRLIB_INITIALISE(5, q);
  EXPECT_EQ(q.StatSwitch(2), 0);
}

TEST_F(Records, DefaultRecordMakesTraitMeansOnly) {
  load_system(3, 2, {2});
  Population p;
  EXPECT_EQ(p.PopName, std::string(45, ' '));
  EXPECT_EQ(p.Values.NumEnvSlots, 1);
  EXPECT_EQ(p.Values.NumValueTraits, 1);
  EXPECT_EQ(p.Stats.NCIIParents, 25);
  EXPECT_EQ(p.Stats.NCIIReplicates, 10);
  EXPECT_EQ(p.Stats.NCIITrait, 1);
  EXPECT_EQ(p.Stats.FreqTrait, 1);
  EXPECT_EQ(p.Stats.FreqClasses, 21);
  EXPECT_EQ(p.Stats.HamFreqClasses, 20);
  EXPECT_EQ(p.Stats.ValueFreqClasses, 21);
  p.PopSize = 4;
  BRLIB_INITIALISE(5, p);
  // With StatSwitch untouched, code 5 makes only the level-1 fitness arrays.
  EXPECT_EQ(made_statistics(p.Stats), (std::set<std::string>{"TraitMean", "TraitAD"}));
  // One mean per trait: 3 here.
  EXPECT_EQ(p.Stats.TraitMean.size(), 3u);
}

TEST_F(Records, SwitchTurnedOffAfterMakingStillReleasesItsArrays) {
  load_system(1, 2, {2});
  Population p;
  p.PopSize = 2;
  p.StatSwitch(4) = 3;
  BRLIB_INITIALISE(5, p);
  p.StatSwitch(4) = 0;
  // Release goes by which arrays are made, not by the switch, so turning the switch off afterwards
  // still frees them.
  BRLIB_CLOSEDOWN(5, p);
  EXPECT_TRUE(made_statistics(p.Stats).empty());
}

}  // namespace
}  // namespace brlib

namespace {

// Every build checks the bounds of every dimension: an index outside its table raises an index
// fault, counted, and aborts the process where that was asked for.
TEST(BoundedArrays, AnIndexOutsideItsTableIsAnIndexFault) {
  // Each table keeps its own bounds: from_one 1..3, traits_by_ets 0..2 by 1..3, genotypes 1..2 by
  // 1..4 by 1..2, fixed 1..6. not_made has no elements.
  brlib::Array1<int> from_one;
  from_one.make(1, 3);
  brlib::Array2<float> traits_by_ets;
  traits_by_ets.make(0, 2, 1, 3);
  brlib::Array3<std::int8_t> genotypes;
  genotypes.make(1, 2, 1, 4, 1, 2);
  brlib::FixedArray1<int, 1, 6> fixed;
  brlib::Array1<int> not_made;
  // The fault counter is process-wide, so the test counts from this value rather than from zero.
  const long before = rt::index_faults();
  // Eight faults: the seven EXPECT_THROW calls plus the lookup in the unmade table below.
  testsupport::expect_index_faults(8);
  EXPECT_THROW(from_one(0), rt::IndexFault);
  EXPECT_THROW(from_one(4), rt::IndexFault);
  EXPECT_THROW(traits_by_ets(-1, 1), rt::IndexFault);
  EXPECT_THROW(traits_by_ets(2, 4), rt::IndexFault);
  EXPECT_THROW(genotypes.run(3, 1), rt::IndexFault);
  EXPECT_THROW(genotypes(1, 1, 3), rt::IndexFault);
  EXPECT_THROW(fixed(7), rt::IndexFault);
  try {
    // An unmade table reports bounds 1..0, so every index falls outside it.
    not_made(1);
  } catch (const rt::IndexFault& e) {
    EXPECT_STREQ(e.what(), "index 1 outside 1..0");
  }
  EXPECT_EQ(rt::index_faults() - before, 8);
  // The corner indexes (0, 3) and (2, 4, 2) are inside their bounds and raise nothing.
  EXPECT_NO_THROW(traits_by_ets(0, 3) = genotypes(2, 4, 2));

  // The abort switch is turned on inside the death statement, which gtest runs in a child process,
  // so it does not stay on for later tests in this process.
  EXPECT_DEATH(
      {
        rt::set_index_fault_aborts(true);
        from_one(5);
      },
      "Index fault: index 5 outside 1..3");
}

}  // namespace
