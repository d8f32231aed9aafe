#include "Brlibm_ReadGESystem.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Brlibm_CheckVersion.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_NextInput.h"
#include "Brlibm_ReadPluginInput.h"
#include "FileTables.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "Text.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace brlib {

namespace {

// Kind of file for the version check.
constexpr int kGESystemFileKind = 1;

// Genotype classes of a gene; a negative allele count (stored as read) has none.
int classes_of(const Gene& gene) {
  const int n = gene.NumAlleles;
  return n < 0 ? 0 : class_count(n);
}

// Highest chromosome number of all genes; INT_MIN when there are no genes.
std::int32_t highest_chromosome(const GESystem& sys) {
  std::int32_t highest = INT_MIN;
  for (int g = 1; g <= sys.NumGenes; ++g) highest = std::max(highest, sys.Genes(g).GeneChromosome);
  return highest;
}

// Marker row: the 0 that marks it, MarkerType, MarkerGene, then one marker value per class.
void read_marker_row(rt::Unit& unit, Gene& gene) {
  gene.MarkerValue.make(1, classes_of(gene), 0.0f);
  int mark = 0;
  rt::ListRead r(unit);
  r >> mark >> gene.MarkerType >> gene.MarkerGene >> gene.MarkerValue;
}

// Slot row of slot s in environment type e: k leading values (trait and environment type for
// e = 1, environment type only after it) are passed over.
void read_slot_row(rt::Unit& unit, Gene& gene, int s, int e) {
  const int leading = e == 1 ? 2 : 1;
  int scratch = 0;
  {
    rt::ListRead r(unit);
    for (int i = 0; i < leading; ++i) r >> scratch;
    r >> gene.ETAlleleOfInterest(s, e) >> gene.GeneNetwork(s, e) >> gene.GenePlugin(s, e) >>
        gene.EffectType(s, e);
  }
  if (gene.EffectType(s, e) >= 1 || gene.GeneNetwork(s, e) >= 1 || gene.GenePlugin(s, e) >= 1) return;
  // Explicit values follow on the row (and may run on): read the row again from its start.
  unit.step_back();
  rt::ListRead r(unit);
  for (int i = 0; i < leading + 4; ++i) r >> scratch;
  const int classes = classes_of(gene);
  for (int c = 1; c <= classes; ++c) r >> gene.GenoValue(s, e, c);
}

// One allele row of the target section into homologue h of environment index e.
void read_allele_row(rt::Unit& unit, Array3<std::int8_t>& table, int e, int h, bool digits,
                     std::vector<std::int8_t>& row) {
  if (digits) {
    rt::read_digits(unit, row);
  } else {
    rt::ListRead r(unit);
    r >> row;
  }
  for (std::size_t g = 0; g < row.size(); ++g) table(e, int(g) + 1, h) = row[g];
}

// One set of the target section: allele rows per environment index, then one value row per trait.
void read_target_set(rt::Unit& unit, Array3<std::int8_t>& genotype, Array2<float>& value, bool digits) {
  GESystem& sys = ge_system();
  const int tpe = sys.NumETs + 1;
  BRLIB_NEXTINPUT(unit.number());
  genotype.make(1, tpe, 1, sys.NumGenes, 1, 2, std::int8_t(0));
  value.make(0, sys.NumTraits, 1, tpe, 0.0f);
  std::vector<std::int8_t> row(std::size_t(std::max(sys.NumGenes, 0)));
  for (int e = 1; e <= tpe; ++e) {
    BRLIB_NEXTINPUT(unit.number());
    read_allele_row(unit, genotype, e, 1, digits, row);
    read_allele_row(unit, genotype, e, 2, digits, row);
  }
  BRLIB_NEXTINPUT(unit.number());
  for (int t = 0; t <= sys.NumTraits; ++t) {
    rt::ListRead r(unit);
    for (int e = 1; e <= tpe; ++e) r >> value(t, e);
  }
}

}  // namespace

void BRLIB_READGESYSTEM(const std::optional<std::string>& name) {
  std::string path;
  if (name) {
    path = std::string(trim_right(*name));
  } else {
    const FileTables& tables = file_tables();
    // No settings file named a G-E system file: there is no file to open.
    if (!tables.GESystemFileNames.made() || tables.GESystemFileNames.size() == 0)
      rt::stop("G-E system input file does not exist!");
    path = std::string(trim_right(tables.GESystemFileNames(1)));
  }
  if (path.empty() || !rt::try_open(kGESystemUnit, path, rt::Status::Old))
    rt::stop("G-E system input file does not exist!");

  try {
    BRLIB_CHECKVERSION(kGESystemUnit, kGESystemFileKind);
    BRLIB_READGESYSTEM1(kGESystemUnit);
    BRLIB_READGESYSTEM2(kGESystemUnit);
    BRLIB_READGESYSTEM3(kGESystemUnit);
    BRLIB_READGESYSTEM4(kGESystemUnit);
    BRLIB_READGESYSTEM5();
    BRLIB_READGESYSTEM6(kGESystemUnit);
    BRLIB_READGESYSTEM7(kGESystemUnit);
    BRLIB_READGESYSTEM8(kGESystemUnit);
  } catch (...) {
    // The unit is free again for whoever catches the end of the program (tests, the engine).
    rt::close(kGESystemUnit);
    throw;
  }
  rt::close(kGESystemUnit, rt::Disposition::Keep);

  BRLIB_DEFINETPEENTITYVALUES(1);
  BRLIB_READPLUGININPUT();
}

void BRLIB_READGESYSTEM1(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();

  BRLIB_NEXTINPUT(unit_number);
  rt::read_list(unit, sys.AlleleModel, sys.EpistasisSwitch, sys.MarkerSwitch, sys.RandomModelsSwitch,
                sys.PluginSwitch);
  BRLIB_NEXTINPUT(unit_number);
  rt::read_list(unit, sys.NumModels, sys.GESeed);
  BRLIB_NEXTINPUT(unit_number);
  rt::read_list(unit, sys.ETNamesDefined, sys.TraitNamesDefined, sys.GeneNamesDefined,
                sys.AlleleNamesDefined, sys.NetworkNamesDefined, sys.PluginNamesDefined,
                sys.PopNamesDefined);
  BRLIB_NEXTINPUT(unit_number);
  rt::read_list(unit, sys.NumGenes, sys.NumETs, sys.NumTraits, sys.NumNetworks, sys.NumPlugins);

  // A negative count gives an empty table (no trait at all for a negative NumTraits).
  sys.Genes.make(1, sys.NumGenes);
  sys.ETs.make(1, sys.NumETs);
  sys.Traits.make(0, sys.NumTraits);
  sys.Networks.make(1, sys.NumNetworks);
  sys.Plugins.make(1, sys.NumPlugins);
}

void BRLIB_READGESYSTEM2(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  for (int i = 1; i <= sys.NumETs; ++i) {
    EnvironmentType& et = sys.ETs(i);
    BRLIB_NEXTINPUT(unit_number);
    rt::skip_read(unit);
    if (sys.ETNamesDefined == 1) et.ETName = rt::read_name(unit, kNameLength);
    rt::read_list(unit, et.ETFreq);
  }
}

void BRLIB_READGESYSTEM3(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  for (int t = 0; t <= sys.NumTraits; ++t) {
    Trait& trait = sys.Traits(t);
    BRLIB_NEXTINPUT(unit_number);
    rt::skip_read(unit);
    if (sys.TraitNamesDefined == 1) trait.TraitName = rt::read_name(unit, kNameLength);
    rt::read_list(unit, trait.NumTraitGenes, trait.NumAdditiveGenes, trait.NumTraitNetworks,
                  trait.NumTraitPlugins);

    // Without genes no list is made or read, whatever the other counts say.
    if (trait.NumTraitGenes > 0) {
      trait.TraitGenes.make(1, trait.NumTraitGenes);
      trait.GeneTraitSlot.make(1, trait.NumTraitGenes);
      trait.AdditiveGenes.make(1, trait.NumAdditiveGenes);
      trait.TraitNetworks.make(1, trait.NumTraitNetworks);
      trait.TraitPlugins.make(1, trait.NumTraitPlugins);
      rt::read_list(unit, trait.TraitGenes);
      rt::read_list(unit, trait.GeneTraitSlot);
      if (trait.NumAdditiveGenes > 0) rt::read_list(unit, trait.AdditiveGenes);
      if (trait.NumTraitNetworks > 0) rt::read_list(unit, trait.TraitNetworks);
      if (trait.NumTraitPlugins > 0) rt::read_list(unit, trait.TraitPlugins);
    }
    if (t == 0) continue;  // the marker set has no errors

    trait.ErrorTable.make(1, sys.NumETs, 1, 3, 0.0f);
    BRLIB_NEXTINPUT(unit_number);
    rt::read_list(unit, trait.WithinErrorType, trait.AmongErrorType, trait.MixtureErrorType);
    for (int e = 1; e <= sys.NumETs; ++e)
      rt::read_list(unit, trait.ErrorTable(e, 1), trait.ErrorTable(e, 2), trait.ErrorTable(e, 3));
  }
}

void BRLIB_READGESYSTEM4(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  for (int g = 1; g <= sys.NumGenes; ++g) {
    Gene& gene = sys.Genes(g);
    BRLIB_NEXTINPUT(unit_number);
    rt::skip_read(unit);
    if (sys.GeneNamesDefined == 1) gene.GeneName = rt::read_name(unit, kNameLength);
    rt::read_list(unit, gene.GeneChromosome, gene.RecombFreq, gene.NumAlleles, gene.AlleleOfInterest,
                  gene.NumGeneTraits);
    if (sys.AlleleNamesDefined == 1) {
      gene.AlleleNames.make(1, gene.NumAlleles);
      for (int a = 1; a <= gene.NumAlleles; ++a) gene.AlleleNames(a) = rt::read_name(unit, kAlleleNameLength);
    }

    if (gene.NumGeneTraits < 1) {  // a marker locus only
      read_marker_row(unit, gene);
      continue;
    }

    const int slots = gene.NumGeneTraits;
    gene.GeneTraits.make(1, slots);
    gene.ETAlleleOfInterest.make(1, slots, 1, sys.NumETs);
    gene.EffectType.make(1, slots, 1, sys.NumETs);
    gene.GeneNetwork.make(1, slots, 1, sys.NumETs);
    gene.GenePlugin.make(1, slots, 1, sys.NumETs);
    gene.GenoValue.make(1, slots, 1, sys.NumETs, 1, classes_of(gene), 0.0f);
    for (int s = 1; s <= slots; ++s) {
      // The slot's trait is the first value of its first row; a leading 0 marks a marker row.
      rt::peek(unit, gene.GeneTraits(s));
      if (gene.GeneTraits(s) == 0) {
        read_marker_row(unit, gene);
        rt::peek(unit, gene.GeneTraits(s));
      }
      for (int e = 1; e <= sys.NumETs; ++e) read_slot_row(unit, gene, s, e);
    }
  }
  sys.NumChromosomes = highest_chromosome(sys);
}

void BRLIB_READGESYSTEM5() {
  GESystem& sys = ge_system();
  sys.NumChromosomes = highest_chromosome(sys);
  sys.Chromosomes.make(1, sys.NumChromosomes);
  if (sys.NumChromosomes < 1) return;

  // One pass to count, one to fill: genes come out in ascending number.
  for (int g = 1; g <= sys.NumGenes; ++g) {
    const std::int32_t k = sys.Genes(g).GeneChromosome;
    if (k >= 1) ++sys.Chromosomes(k).NumChromGenes;
  }
  std::vector<std::int32_t> filled(std::size_t(sys.NumChromosomes) + 1, 0);
  for (int k = 1; k <= sys.NumChromosomes; ++k) {
    Chromosome& chromosome = sys.Chromosomes(k);
    chromosome.ChromGenes.make(1, chromosome.NumChromGenes);
  }
  for (int g = 1; g <= sys.NumGenes; ++g) {
    const std::int32_t k = sys.Genes(g).GeneChromosome;
    if (k >= 1) sys.Chromosomes(k).ChromGenes(++filled[std::size_t(k)]) = g;
  }
}

void BRLIB_READGESYSTEM6(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  for (int n = 1; n <= sys.NumNetworks; ++n) {
    EpistaticNetwork& net = sys.Networks(n);
    BRLIB_NEXTINPUT(unit_number);
    rt::skip_read(unit);
    if (sys.NetworkNamesDefined == 1) net.NetName = rt::read_name(unit, kNameLength);
    rt::read_list(unit, net.NumNetGenes);
    net.NetGenes.make(1, net.NumNetGenes);
    rt::read_list(unit, net.NetGenes);
    const int genes_line = unit.line();
    rt::read_list(unit, net.NumCombinations);
    rt::read_list(unit, net.NetTrait);
    rt::read_list(unit, net.NetFitnessType);
    rt::read_list(unit, net.NumNetETs);
    net.NetETs.make(1, net.NumNetETs);
    net.NetValues.make(1, net.NumCombinations, 0.0f);
    rt::read_list(unit, net.NetETs);
    if (net.NetFitnessType == 0) rt::read_list(unit, net.NetValues);

    // Multiplier k = product of the class counts of the genes after k; the last gene varies fastest.
    net.NetMultipliers.make(1, net.NumNetGenes);
    std::int64_t multiplier = 1;
    for (int k = net.NumNetGenes; k >= 1; --k) {
      net.NetMultipliers(k) = std::int32_t(multiplier);
      const std::int32_t gene = net.NetGenes(k);
      if (gene < 1 || gene > sys.NumGenes)
        unit.read_error(genes_line, "network " + std::to_string(n) + " names gene " +
                                        std::to_string(gene) + ", which the system does not have");
      multiplier *= classes_of(sys.Genes(gene));
      if (k > 1 && multiplier > INT32_MAX)
        unit.read_error(genes_line, "network " + std::to_string(n) +
                                        " has more genotype combinations than a 32-bit index holds");
    }
  }
}

void BRLIB_READGESYSTEM7(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  for (int p = 1; p <= sys.NumPlugins; ++p) {
    PluginModel& plugin = sys.Plugins(p);
    BRLIB_NEXTINPUT(unit_number);
    rt::skip_read(unit);
    if (sys.PluginNamesDefined == 1) plugin.PluginName = rt::read_name(unit, kNameLength);
    rt::read_list(unit, plugin.PluginType);
    plugin.PluginFile = rt::read_name(unit, kNameLength);
    rt::read_list(unit, plugin.NumPluginGenes);
    plugin.PluginGenes.make(1, plugin.NumPluginGenes);
    rt::read_list(unit, plugin.PluginGenes);
    rt::read_list(unit, plugin.PluginTrait);
    rt::read_list(unit, plugin.NumPluginETs);
    plugin.PluginETs.make(1, plugin.NumPluginETs);
    rt::read_list(unit, plugin.PluginETs);
    plugin.PluginActive = 1;
  }
}

void BRLIB_READGESYSTEM8(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  // Allele rows are read digit by digit only when every gene has fewer than 10 alleles.
  int most_alleles = INT_MIN;
  for (int g = 1; g <= sys.NumGenes; ++g) most_alleles = std::max(most_alleles, int(sys.Genes(g).NumAlleles));
  const bool digits = most_alleles < 10;
  read_target_set(unit, sys.TargetGenotype, sys.BestValue, digits);
  read_target_set(unit, sys.WorstGenotype, sys.WorstValue, digits);
}

}  // namespace brlib
