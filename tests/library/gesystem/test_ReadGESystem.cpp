#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_FileManagement.h"
#include "Brlibm_ReadGESystem.h"
#include "FileTables.h"
#include "GESystem.h"
#include "TempDir.h"
#include "Text.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

using namespace brlib;
using testsupport::fixture;

std::string ges(const std::string& name) { return fixture("ges/" + name); }

// The message of the fatal error that f ends with, or a marker when it ends normally.
std::string fatal_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "(no fatal error)";
}

template <class T>
std::vector<T> list(const Array1<T>& a) {
  return a.made() ? std::vector<T>(a.begin(), a.end()) : std::vector<T>{};
}

std::vector<int> ints(const Array1<std::int32_t>& a) { return list(a); }

// Every field that a G-E system file fills or the reader derives, as text: two reads give the
// same system exactly when their pictures are equal.
std::string picture(const GESystem& s) {
  std::ostringstream o;
  auto arr1 = [&](const char* name, const auto& a) {
    o << name << (a.made() ? "[" : "<absent>");
    if (a.made()) {
      o << a.lower() << ":" << a.upper() << "]";
      for (const auto& v : a) o << " " << +v;
    }
    o << "\n";
  };
  auto arr2 = [&](const char* name, const auto& a) {
    o << name << (a.made() ? "[" : "<absent>");
    if (a.made()) {
      o << a.extent(1) << "x" << a.extent(2) << "]";
      for (std::size_t i = 0; i < a.size(); ++i) o << " " << +a.data()[i];
    }
    o << "\n";
  };
  auto arr3 = [&](const char* name, const auto& a) {
    o << name << (a.made() ? "[" : "<absent>");
    if (a.made()) {
      o << a.extent(1) << "x" << a.extent(2) << "x" << a.extent(3) << "]";
      for (std::size_t i = 0; i < a.size(); ++i) o << " " << +a.data()[i];
    }
    o << "\n";
  };
  o << s.AlleleModel << s.EpistasisSwitch << s.MarkerSwitch << s.RandomModelsSwitch << s.PluginSwitch << " "
    << s.ETNamesDefined << s.TraitNamesDefined << s.GeneNamesDefined << s.AlleleNamesDefined
    << s.NetworkNamesDefined << s.PluginNamesDefined << s.PopNamesDefined << " " << s.NumModels << " "
    << s.GESeed << " " << s.NumGenes << " " << s.NumETs << " " << s.NumTraits << " " << s.NumNetworks << " "
    << s.NumPlugins << " " << s.NumChromosomes << "\n";
  for (int i = 1; i <= s.NumETs; ++i) o << "ET " << s.ETs(i).ETName << "|" << s.ETs(i).ETFreq << "\n";
  for (int t = 0; t <= s.NumTraits; ++t) {
    const Trait& tr = s.Traits(t);
    o << "Trait " << tr.TraitName << "|" << tr.NumTraitGenes << " " << tr.NumAdditiveGenes << " "
      << tr.NumTraitNetworks << " " << tr.NumTraitPlugins << " " << tr.WithinErrorType << " "
      << tr.AmongErrorType << " " << tr.MixtureErrorType << "\n";
    arr1("TraitGenes", tr.TraitGenes);
    arr1("GeneTraitSlot", tr.GeneTraitSlot);
    arr1("AdditiveGenes", tr.AdditiveGenes);
    arr1("TraitNetworks", tr.TraitNetworks);
    arr1("TraitPlugins", tr.TraitPlugins);
    arr2("ErrorTable", tr.ErrorTable);
  }
  for (int g = 1; g <= s.NumGenes; ++g) {
    const Gene& ge = s.Genes(g);
    o << "Gene " << ge.GeneName << "|" << ge.GeneChromosome << " " << ge.RecombFreq << " " << +ge.NumAlleles
      << " " << +ge.AlleleOfInterest << " " << ge.NumGeneTraits << " " << ge.MarkerType << " "
      << ge.MarkerGene << "\n";
    if (ge.AlleleNames.made())
      for (const std::string& a : ge.AlleleNames) o << "allele " << a << "|\n";
    arr1("GeneTraits", ge.GeneTraits);
    arr2("ETAlleleOfInterest", ge.ETAlleleOfInterest);
    arr2("EffectType", ge.EffectType);
    arr2("GeneNetwork", ge.GeneNetwork);
    arr2("GenePlugin", ge.GenePlugin);
    arr3("GenoValue", ge.GenoValue);
    arr1("MarkerValue", ge.MarkerValue);
  }
  for (int k = 1; k <= s.NumChromosomes; ++k) arr1("ChromGenes", s.Chromosomes(k).ChromGenes);
  for (int n = 1; n <= s.NumNetworks; ++n) {
    const EpistaticNetwork& net = s.Networks(n);
    o << "Net " << net.NetName << "|" << net.NumNetGenes << " " << net.NumCombinations << " " << net.NetTrait
      << " " << net.NetFitnessType << " " << net.NumNetETs << "\n";
    arr1("NetGenes", net.NetGenes);
    arr1("NetETs", net.NetETs);
    arr1("NetMultipliers", net.NetMultipliers);
    arr1("NetValues", net.NetValues);
  }
  for (int p = 1; p <= s.NumPlugins; ++p) {
    const PluginModel& pm = s.Plugins(p);
    o << "Plugin " << pm.PluginName << "|" << pm.PluginFile << "|" << pm.PluginType << " " << pm.PluginTrait
      << " " << pm.PluginActive << "\n";
    arr1("PluginGenes", pm.PluginGenes);
    arr1("PluginETs", pm.PluginETs);
  }
  arr3("TargetGenotype", s.TargetGenotype);
  arr2("BestValue", s.BestValue);
  arr3("WorstGenotype", s.WorstGenotype);
  arr2("WorstValue", s.WorstValue);
  return o.str();
}

// Alleles of homologue h of every gene in environment index e.
std::vector<int> allele_row(const Array3<std::int8_t>& table, int e, int h) {
  std::vector<int> row;
  for (int g = table.lower(2); g <= table.upper(2); ++g) row.push_back(table(e, g, h));
  return row;
}

std::vector<float> value_row(const Array2<float>& table, int t) {
  std::vector<float> row;
  for (int e = table.lower(2); e <= table.upper(2); ++e) row.push_back(table(t, e));
  return row;
}

std::vector<float> geno_values(const Gene& gene, int s, int e) {
  std::vector<float> v;
  for (int c = 1; c <= int(gene.GenoValue.extent(3)); ++c) v.push_back(gene.GenoValue(s, e, c));
  return v;
}

// Every test starts and ends with an empty system, as both programs keep to.
class ReadGESystem : public ::testing::Test {
protected:
  void SetUp() override { BRLIB_CLOSEDOWN(9); }
  void TearDown() override {
    BRLIB_CLOSEDOWN(9);
    reset_file_tables();
  }
  const GESystem& sys = ge_system();
};

// ---------------------------------------------------------------------------------------------
// A file as the engine writes it, with every section, all names, markers, pleiotropy, networks
// and a plug-in.

TEST_F(ReadGESystem, FullFileHeaderEnvironmentTypesAndTraits) {
  BRLIB_READGESYSTEM(ges("full.ges"));

  EXPECT_EQ(sys.AlleleModel, 1);
  EXPECT_EQ(sys.EpistasisSwitch, 1);
  EXPECT_EQ(sys.MarkerSwitch, 1);
  EXPECT_EQ(sys.RandomModelsSwitch, 0);
  EXPECT_EQ(sys.PluginSwitch, 0);
  EXPECT_EQ(sys.NumModels, 3);
  EXPECT_EQ(sys.GESeed, 12345);
  EXPECT_EQ(sys.PopNamesDefined, 1);
  EXPECT_EQ(sys.NumGenes, 6);
  EXPECT_EQ(sys.NumETs, 2);
  EXPECT_EQ(sys.NumTraits, 2);
  EXPECT_EQ(sys.NumNetworks, 2);
  EXPECT_EQ(sys.NumPlugins, 1);
  EXPECT_EQ(sys.ModelLabel, default_model_label());

  ASSERT_EQ(sys.ETs.size(), 2u);
  EXPECT_EQ(sys.ETs(1).ETName, fit("Dry", 30));
  EXPECT_EQ(sys.ETs(2).ETName, fit("Wet", 30));
  EXPECT_EQ(sys.ETs(1).ETFreq, 0.6f);
  EXPECT_EQ(sys.ETs(2).ETFreq, 0.4f);

  ASSERT_EQ(sys.Traits.lower(), 0);
  ASSERT_EQ(sys.Traits.upper(), 2);
  const Trait& markers = sys.Traits(0);
  EXPECT_EQ(markers.TraitName, fit("Markers", 30));
  EXPECT_EQ(ints(markers.TraitGenes), (std::vector<int>{1, 2}));
  EXPECT_EQ(ints(markers.GeneTraitSlot), (std::vector<int>{1, 1}));
  // Made with the gene list, sized by their own counts of 0.
  EXPECT_TRUE(markers.AdditiveGenes.made());
  EXPECT_EQ(markers.AdditiveGenes.size(), 0u);
  EXPECT_TRUE(markers.TraitPlugins.made());
  EXPECT_FALSE(markers.ErrorTable.made());

  const Trait& yield = sys.Traits(1);
  EXPECT_EQ(yield.TraitName, fit("Yield", 30));
  EXPECT_EQ(ints(yield.TraitGenes), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(ints(yield.AdditiveGenes), (std::vector<int>{2}));
  EXPECT_EQ(ints(yield.TraitNetworks), (std::vector<int>{1}));
  EXPECT_EQ(yield.TraitPlugins.size(), 0u);
  EXPECT_EQ(yield.WithinErrorType, 2);
  EXPECT_EQ(yield.AmongErrorType, 2);
  EXPECT_EQ(yield.MixtureErrorType, 1);
  ASSERT_EQ(yield.ErrorTable.extent(1), 2u);
  EXPECT_EQ(yield.ErrorTable(1, 1), 1.5f);
  EXPECT_EQ(yield.ErrorTable(1, 3), 0.25f);
  EXPECT_EQ(yield.ErrorTable(2, 2), 0.75f);
  EXPECT_EQ(yield.ErrorTable(2, 3), 12.5f);

  const Trait& height = sys.Traits(2);
  EXPECT_EQ(ints(height.TraitGenes), (std::vector<int>{2, 6}));
  EXPECT_EQ(ints(height.GeneTraitSlot), (std::vector<int>{2, 1}));
  EXPECT_EQ(ints(height.TraitNetworks), (std::vector<int>{2}));
  EXPECT_EQ(ints(height.TraitPlugins), (std::vector<int>{1}));
  EXPECT_EQ(height.ErrorTable(2, 1), 0.4f);
}

TEST_F(ReadGESystem, FullFileGenesWithMarkerRowsPleiotropyAndRowsWithoutValues) {
  BRLIB_READGESYSTEM(ges("full.ges"));

  // A marker locus only: its marker row, no slot tables.
  const Gene& m1 = sys.Genes(1);
  EXPECT_EQ(m1.GeneName, fit("M1", 30));
  EXPECT_EQ(m1.NumAlleles, 3);
  EXPECT_EQ(m1.NumGeneTraits, 0);
  ASSERT_TRUE(m1.AlleleNames.made());
  EXPECT_EQ(list(m1.AlleleNames), (std::vector<std::string>{fit("m1a", 15), fit("m1b", 15), fit("m1c", 15)}));
  EXPECT_EQ(m1.MarkerType, 2);
  EXPECT_EQ(m1.MarkerGene, 0);
  EXPECT_EQ(list(m1.MarkerValue), (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f}));
  EXPECT_FALSE(m1.GeneTraits.made());
  EXPECT_FALSE(m1.GenoValue.made());
  EXPECT_FALSE(m1.EffectType.made());

  // Two slots; the peek finds the marker row first, then the slot's trait.
  const Gene& g2 = sys.Genes(2);
  EXPECT_EQ(g2.RecombFreq, 0.1f);
  EXPECT_EQ(g2.MarkerType, 1);
  EXPECT_EQ(g2.MarkerGene, 2);
  EXPECT_EQ(list(g2.MarkerValue), (std::vector<float>{1.0f, 1.0f, 0.0f}));
  EXPECT_EQ(ints(g2.GeneTraits), (std::vector<int>{1, 2}));
  EXPECT_EQ(geno_values(g2, 1, 1), (std::vector<float>{2.0f, 1.5f, -2.0f}));
  EXPECT_EQ(geno_values(g2, 1, 2), (std::vector<float>{1.0f, 0.25f, -1.0f}));
  // Effect type -1 with no network or plug-in: explicit values.
  EXPECT_EQ(g2.EffectType(2, 1), -1);
  EXPECT_EQ(geno_values(g2, 2, 1), (std::vector<float>{-0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(geno_values(g2, 2, 2), (std::vector<float>{-0.75f, 0.1f, 0.75f}));
  EXPECT_EQ(g2.ETAlleleOfInterest(2, 1), 2);

  // A network in environment type 1, explicit values in environment type 2.
  const Gene& g3 = sys.Genes(3);
  EXPECT_EQ(g3.GeneNetwork(1, 1), 1);
  EXPECT_EQ(g3.GeneNetwork(1, 2), 0);
  EXPECT_EQ(geno_values(g3, 1, 1), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(geno_values(g3, 1, 2), (std::vector<float>{0.5f, 0.25f, 0.0f}));

  const Gene& g4 = sys.Genes(4);
  EXPECT_EQ(g4.AlleleOfInterest, 2);
  EXPECT_EQ(geno_values(g4, 1, 2), (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f}));
  EXPECT_FALSE(g4.MarkerValue.made());

  // Random effects in environment type 2: the row ends after the fitness type, values stay 0.
  const Gene& g5 = sys.Genes(5);
  EXPECT_EQ(g5.EffectType(1, 2), 2);
  EXPECT_EQ(geno_values(g5, 1, 2), (std::vector<float>{0.0f, 0.0f, 0.0f}));

  const Gene& g6 = sys.Genes(6);
  EXPECT_EQ(g6.GeneName, fit("Height gene", 30));
  EXPECT_EQ(g6.GeneChromosome, 4);
  EXPECT_EQ(ints(g6.GeneTraits), (std::vector<int>{2}));
  EXPECT_EQ(g6.GeneNetwork(1, 1), 2);
  EXPECT_EQ(g6.ETAlleleOfInterest(1, 2), 2);
  // A plug-in alone (effect type 0, no network) also ends the row without values.
  EXPECT_EQ(g6.GeneNetwork(1, 2), 0);
  EXPECT_EQ(g6.GenePlugin(1, 2), 1);
  EXPECT_EQ(g6.EffectType(1, 2), 0);
  EXPECT_EQ(geno_values(g6, 1, 2), (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(ReadGESystem, FullFileChromosomesNetworksAndPlugins) {
  BRLIB_READGESYSTEM(ges("full.ges"));

  // Genes on chromosomes 1, 1, 3, 3, 3, 4: chromosome 2 exists without genes.
  ASSERT_EQ(sys.NumChromosomes, 4);
  ASSERT_EQ(sys.Chromosomes.size(), 4u);
  EXPECT_EQ(ints(sys.Chromosomes(1).ChromGenes), (std::vector<int>{1, 2}));
  EXPECT_EQ(sys.Chromosomes(2).NumChromGenes, 0);
  EXPECT_EQ(sys.Chromosomes(2).ChromGenes.size(), 0u);
  EXPECT_EQ(ints(sys.Chromosomes(3).ChromGenes), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(sys.Chromosomes(3).NumChromGenes, 3);
  EXPECT_EQ(ints(sys.Chromosomes(4).ChromGenes), (std::vector<int>{6}));

  // Genes of 2, 3 and 2 alleles: class counts 3, 6, 3.
  const EpistaticNetwork& abc = sys.Networks(1);
  EXPECT_EQ(abc.NetName, fit("ABC", 30));
  EXPECT_EQ(ints(abc.NetGenes), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(ints(abc.NetMultipliers), (std::vector<int>{18, 3, 1}));
  EXPECT_EQ(abc.NumCombinations, 54);
  EXPECT_EQ(abc.NetTrait, 1);
  EXPECT_EQ(abc.NetFitnessType, 0);
  EXPECT_EQ(ints(abc.NetETs), (std::vector<int>{1}));
  ASSERT_EQ(abc.NetValues.size(), 54u);
  for (int i = 1; i <= 54; ++i) EXPECT_EQ(abc.NetValues(i), float((i - 27) * 0.125)) << i;

  // Fitness type 1: no value records, the values stay 0.
  const EpistaticNetwork& h = sys.Networks(2);
  EXPECT_EQ(ints(h.NetMultipliers), (std::vector<int>{1}));
  EXPECT_EQ(ints(h.NetETs), (std::vector<int>{1}));
  EXPECT_EQ(list(h.NetValues), (std::vector<float>{0.0f, 0.0f, 0.0f}));

  const PluginModel& p = sys.Plugins(1);
  EXPECT_EQ(p.PluginName, fit("Phenology", 30));
  EXPECT_EQ(p.PluginType, 1);
  EXPECT_EQ(p.PluginFile, fit("phenology.lkp", 30));
  EXPECT_EQ(ints(p.PluginGenes), (std::vector<int>{6}));
  EXPECT_EQ(p.PluginTrait, 2);
  EXPECT_EQ(ints(p.PluginETs), (std::vector<int>{2}));
  EXPECT_EQ(p.PluginActive, 1);
}

TEST_F(ReadGESystem, FullFileTargetGenotypesReadDigitByDigit) {
  BRLIB_READGESYSTEM(ges("full.ges"));

  // Rows such as "11 231 2": the blanks between chromosomes are passed over.
  ASSERT_EQ(sys.TargetGenotype.extent(1), 3u);
  ASSERT_EQ(sys.TargetGenotype.extent(2), 6u);
  EXPECT_EQ(allele_row(sys.TargetGenotype, 1, 1), (std::vector<int>{1, 1, 2, 3, 1, 2}));
  EXPECT_EQ(allele_row(sys.TargetGenotype, 2, 2), (std::vector<int>{2, 1, 1, 2, 1, 1}));
  EXPECT_EQ(allele_row(sys.TargetGenotype, 3, 1), (std::vector<int>{1, 1, 2, 3, 1, 2}));
  EXPECT_EQ(allele_row(sys.TargetGenotype, 3, 2), (std::vector<int>{3, 1, 2, 3, 2, 2}));
  EXPECT_EQ(value_row(sys.BestValue, 0), (std::vector<float>{3.0f, 2.5f, 2.8f}));
  EXPECT_EQ(value_row(sys.BestValue, 1), (std::vector<float>{12.5f, 8.25f, 10.8f}));
  EXPECT_EQ(value_row(sys.BestValue, 2), (std::vector<float>{1.5f, 2.0f, 1.7f}));

  EXPECT_EQ(allele_row(sys.WorstGenotype, 1, 1), (std::vector<int>{3, 2, 1, 1, 2, 1}));
  EXPECT_EQ(allele_row(sys.WorstGenotype, 2, 1), (std::vector<int>{1, 2, 2, 1, 2, 2}));
  EXPECT_EQ(allele_row(sys.WorstGenotype, 3, 2), (std::vector<int>{3, 2, 1, 1, 2, 1}));
  EXPECT_EQ(value_row(sys.WorstValue, 0), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(value_row(sys.WorstValue, 1), (std::vector<float>{-4.5f, -3.25f, -4.0f}));
  EXPECT_EQ(value_row(sys.WorstValue, 2), (std::vector<float>{-1.5f, -2.0f, -1.7f}));
}

// ---------------------------------------------------------------------------------------------
// Layout variants that must give the same system.

TEST_F(ReadGESystem, CommentsBlankLinesRunOnValuesAndDigitSpacingGiveTheSameSystem) {
  BRLIB_READGESYSTEM(ges("plain.ges"));
  const std::string expected = picture(sys);
  EXPECT_EQ(geno_values(sys.Genes(1), 1, 1), (std::vector<float>{1.0f, 0.5f, -1.0f}));
  EXPECT_EQ(allele_row(sys.TargetGenotype, 1, 1), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(ints(sys.Traits(1).TraitGenes), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(sys.Traits(0).TraitGenes.made());  // the marker set has no genes
  EXPECT_EQ(sys.ETs(1).ETName, blanks(30));       // no names in the file
  EXPECT_EQ(ints(sys.Chromosomes(2).ChromGenes), (std::vector<int>{3}));
  BRLIB_CLOSEDOWN(9);

  // The same system with comments wherever the reader passes over them, a header record and a
  // gene list split over two records, genotype values running on to the next record, blank
  // lines before a slot row and between value rows, and allele rows "1 12", "112", "  1 1  2".
  BRLIB_READGESYSTEM(ges("comments.ges"));
  EXPECT_EQ(picture(sys), expected);
}

TEST_F(ReadGESystem, ReadingAndReleasingDeclareTheChange) {
  // The tables derived from the system (genotype-value tables, thresholds) go by the revision.
  const std::uint64_t before = ge_system_revision();
  BRLIB_READGESYSTEM(ges("plain.ges"));
  const std::uint64_t read = ge_system_revision();
  EXPECT_GT(read, before);
  BRLIB_CLOSEDOWN(9);
  EXPECT_GT(ge_system_revision(), read);
}

TEST_F(ReadGESystem, TenAllelesSwitchAlleleRowsToFreeFormat) {
  BRLIB_READGESYSTEM(ges("ten_alleles.ges"));

  EXPECT_EQ(sys.Genes(1).NumAlleles, 10);
  EXPECT_EQ(sys.Genes(1).AlleleOfInterest, 10);
  // Random effects: 55 classes made, none read.
  ASSERT_EQ(sys.Genes(1).GenoValue.extent(3), 55u);
  EXPECT_EQ(geno_values(sys.Genes(1), 1, 1), std::vector<float>(55, 0.0f));
  EXPECT_EQ(sys.Genes(1).EffectType(1, 1), 1);
  EXPECT_EQ(sys.Genes(3).EffectType(1, 1), 3);

  // Rows "10,  1, 2, " and " 9,  1, 1, ".
  EXPECT_EQ(allele_row(sys.TargetGenotype, 1, 1), (std::vector<int>{10, 1, 2}));
  EXPECT_EQ(allele_row(sys.TargetGenotype, 2, 1), (std::vector<int>{10, 1, 2}));
  EXPECT_EQ(allele_row(sys.TargetGenotype, 2, 2), (std::vector<int>{9, 1, 1}));
  EXPECT_EQ(value_row(sys.BestValue, 1), (std::vector<float>{5.0f, 5.0f}));
  EXPECT_EQ(allele_row(sys.WorstGenotype, 2, 2), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(value_row(sys.WorstValue, 1), (std::vector<float>{-5.0f, -5.0f}));
}

TEST_F(ReadGESystem, OddButValidLayoutsAreStoredAsRead) {
  BRLIB_READGESYSTEM(ges("odd_layout.ges"));

  EXPECT_EQ(sys.RandomModelsSwitch, 1);
  EXPECT_EQ(sys.NumModels, 5);
  EXPECT_EQ(sys.GESeed, 4242);

  // Name field reads take the record as it stands.
  EXPECT_EQ(sys.ETs(1).ETName, fit("!Irrigated", 30));
  EXPECT_EQ(sys.ETs(2).ETName, fit(" Rainfed", 30));
  EXPECT_EQ(sys.Traits(1).TraitName, fit("  Grain, dry  weight", 30));
  EXPECT_EQ(sys.Genes(1).GeneName, blanks(30));  // gene names are off
  EXPECT_FALSE(sys.Genes(1).AlleleNames.made());

  // No genes: no list made or read, whatever the network count says.
  const Trait& maturity = sys.Traits(2);
  EXPECT_EQ(maturity.NumTraitNetworks, 2);
  EXPECT_FALSE(maturity.TraitGenes.made());
  EXPECT_FALSE(maturity.TraitNetworks.made());
  EXPECT_EQ(maturity.WithinErrorType, 1);
  EXPECT_EQ(maturity.ErrorTable(2, 1), 0.5f);

  // Random effects in both environment types: no values.
  EXPECT_EQ(sys.Genes(1).EffectType(1, 2), 1);
  EXPECT_EQ(geno_values(sys.Genes(1), 1, 1), (std::vector<float>{0.0f, 0.0f, 0.0f}));

  // A marker row standing before the second slot.
  const Gene& g2 = sys.Genes(2);
  EXPECT_EQ(ints(g2.GeneTraits), (std::vector<int>{1, 2}));
  EXPECT_EQ(g2.MarkerType, 1);
  EXPECT_EQ(list(g2.MarkerValue), (std::vector<float>{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(g2.EffectType(1, 1), 2);
  EXPECT_EQ(geno_values(g2, 2, 1), (std::vector<float>{0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(geno_values(g2, 2, 2), (std::vector<float>{1.25f, 1.5f, 1.75f}));

  // Genes on chromosomes 1 and 3.
  ASSERT_EQ(sys.NumChromosomes, 3);
  EXPECT_EQ(ints(sys.Chromosomes(1).ChromGenes), (std::vector<int>{1}));
  EXPECT_EQ(sys.Chromosomes(2).ChromGenes.size(), 0u);
  EXPECT_EQ(ints(sys.Chromosomes(3).ChromGenes), (std::vector<int>{2}));

  // A network without genes consumed its empty gene record; fitness type -1 read no values.
  const EpistaticNetwork& net = sys.Networks(1);
  EXPECT_EQ(net.NumNetGenes, 0);
  EXPECT_TRUE(net.NetGenes.made());
  EXPECT_EQ(net.NetMultipliers.size(), 0u);
  EXPECT_EQ(net.NumCombinations, 0);
  EXPECT_EQ(net.NetTrait, 2);
  EXPECT_EQ(net.NetFitnessType, -1);
  EXPECT_EQ(ints(net.NetETs), (std::vector<int>{2}));
  const EpistaticNetwork& net2 = sys.Networks(2);
  EXPECT_EQ(ints(net2.NetGenes), (std::vector<int>{2}));
  EXPECT_EQ(ints(net2.NetMultipliers), (std::vector<int>{1}));
  EXPECT_EQ(list(net2.NetValues), (std::vector<float>{0.0f, 0.0f, 0.0f}));

  // No plug-ins: the target section followed the network.
  EXPECT_EQ(sys.Plugins.size(), 0u);
  EXPECT_EQ(allele_row(sys.TargetGenotype, 3, 1), (std::vector<int>{1, 2}));
  EXPECT_EQ(value_row(sys.BestValue, 1), (std::vector<float>{1.0f, 2.0f, 1.25f}));
  EXPECT_EQ(allele_row(sys.WorstGenotype, 3, 2), (std::vector<int>{2, 1}));
  EXPECT_EQ(value_row(sys.WorstValue, 2), (std::vector<float>{-0.5f, -0.5f, -0.5f}));
}

// ---------------------------------------------------------------------------------------------
// Release between reads, and reading again.

TEST_F(ReadGESystem, ReleaseThenReadAnotherSystem) {
  BRLIB_READGESYSTEM(ges("full.ges"));
  BRLIB_CLOSEDOWN(9);
  EXPECT_FALSE(sys.Genes.made());
  EXPECT_FALSE(sys.Networks.made());
  EXPECT_FALSE(sys.TargetGenotype.made());
  EXPECT_EQ(sys.NumModels, 1);

  BRLIB_READGESYSTEM(ges("plain.ges"));
  const std::string plain = picture(sys);
  EXPECT_EQ(sys.NumGenes, 3);
  EXPECT_EQ(sys.NumNetworks, 0);
  EXPECT_EQ(sys.Networks.size(), 0u);
  EXPECT_EQ(sys.NumChromosomes, 2);

  // Reading over a filled system replaces every table.
  BRLIB_READGESYSTEM(ges("full.ges"));
  BRLIB_READGESYSTEM(ges("plain.ges"));
  EXPECT_EQ(picture(sys), plain);
}

// ---------------------------------------------------------------------------------------------
// After the file is closed: the TPE entities (not with random models), then the plug-in inputs.

TEST_F(ReadGESystem, EndsWithTheTPEEntitiesAndThePluginInputs) {
  BRLIB_READGESYSTEM(ges("plain.ges"));
  EXPECT_EQ(sys.Traits(1).NumTPEEntities, 3);  // one per additive gene
  BRLIB_CLOSEDOWN(9);

  BRLIB_READGESYSTEM(ges("odd_layout.ges"));  // random models: every model builds them later
  EXPECT_EQ(sys.Traits(1).NumTPEEntities, 0);
  BRLIB_CLOSEDOWN(9);

  // An active crop-growth lookup plug-in reads its table once the G-E system is complete.
  testsupport::TempDir dir;
  const std::string message = fatal_message([] { BRLIB_READGESYSTEM(ges("plugin_101.ges")); });
  EXPECT_EQ(message.rfind("Plugin Error: Cannot open Crop Growth Lookup table", 0), 0u) << message;
  EXPECT_NE(message.find("no_such_table.lkp"), std::string::npos) << message;
  EXPECT_FALSE(rt::is_open(kGESystemUnit));
  EXPECT_EQ(sys.Plugins(1).PluginActive, 1);
  EXPECT_EQ(allele_row(sys.WorstGenotype, 2, 2), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(sys.Traits(1).NumTPEEntities, 3);
}

// ---------------------------------------------------------------------------------------------
// File names.

TEST_F(ReadGESystem, NameIsTrimmedAndNoExtensionIsAdded) {
  testsupport::TempDir dir;
  std::filesystem::copy_file(ges("plain.ges"), dir.path() / "system");

  BRLIB_READGESYSTEM(std::string("system    "));
  EXPECT_EQ(sys.NumGenes, 3);
  EXPECT_FALSE(rt::is_open(kGESystemUnit));  // closed again, the file kept
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "system"));
  BRLIB_CLOSEDOWN(9);

  EXPECT_EQ(fatal_message([] { BRLIB_READGESYSTEM(ges("plain")); }), "G-E system input file does not exist!");
  EXPECT_EQ(fatal_message([] { BRLIB_READGESYSTEM(std::string("missing.ges")); }),
            "G-E system input file does not exist!");
  EXPECT_EQ(fatal_message([] { BRLIB_READGESYSTEM(std::string("   ")); }), "G-E system input file does not exist!");
}

TEST_F(ReadGESystem, WithoutANameTakesTheFirstGESystemFileOfTheSettings) {
  testsupport::TempDir dir;
  std::filesystem::copy_file(ges("plain.ges"), dir.path() / "first.ges");
  dir.write("strategy.zmp", "1\n");
  dir.write("Tallis.mio", "first.ges\ncrossing.pop\nstrategy.zmp\n\nresults\n");
  BRLIB_FILEMANAGEMENT("Tallis.mio", 1);  // the flag: no output files
  rt::close(23);

  BRLIB_READGESYSTEM();
  EXPECT_EQ(sys.NumGenes, 3);
  EXPECT_EQ(sys.NumTraits, 1);
}

TEST_F(ReadGESystem, WithoutANameAndWithoutSettingsThereIsNoFile) {
  EXPECT_EQ(fatal_message([] { BRLIB_READGESYSTEM(); }), "G-E system input file does not exist!");
}

// ---------------------------------------------------------------------------------------------
// The version line.

TEST_F(ReadGESystem, VersionLine) {
  const std::string refused = "*** Error: BRINDLE engine template is incompatible with this module ***";
  struct Case {
    const char* file;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"version_2_2_later.ges", nullptr},     // 2.2 in columns 13-15, any later text
      {"version_2_3.ges", refused.c_str()},   // another version
      {"version_unprefixed.ges", refused.c_str()},  // the number stands in columns 9-11
      {"empty.ges", refused.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string message = fatal_message([&] { BRLIB_READGESYSTEM(ges(c.file)); });
    if (c.message == nullptr) {
      EXPECT_EQ(message, "(no fatal error)");
      EXPECT_EQ(sys.NumGenes, 3);
    } else {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_FALSE(rt::is_open(kGESystemUnit));
    BRLIB_CLOSEDOWN(9);
  }
}

// ---------------------------------------------------------------------------------------------
// Records out of place end the program with a message that names the file and the line.

TEST_F(ReadGESystem, ReadErrorsNameTheFileAndTheLine) {
  struct Case {
    const char* file;
    const char* where;
  } cases[] = {
      // A digit-row read meets a blank record between the two allele rows.
      {"blank_between_allele_rows.ges", "line 87"},
      // A comment line where the gene's chromosome record belongs.
      {"comment_inside_gene.ges", "line 74"},
      // The file ends where the best values belong.
      {"truncated.ges", "end of file"},
      // A network that names a gene the system does not have.
      {"network_gene_out_of_range.ges", "line 85"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string message = fatal_message([&] { BRLIB_READGESYSTEM(ges(c.file)); });
    EXPECT_NE(message.find(ges(c.file)), std::string::npos) << message;
    EXPECT_NE(message.find(c.where), std::string::npos) << message;
    EXPECT_FALSE(rt::is_open(kGESystemUnit));
    BRLIB_CLOSEDOWN(9);
  }
}

}  // namespace
