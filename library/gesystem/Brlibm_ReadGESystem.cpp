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
#include "ReadChecks.h"
#include "FileTables.h"
#include "GESystem.h"
#include "GESystemCheck.h"
#include "GenotypeClass.h"
#include "Text.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace brlib {

namespace {

// Kind of file for the version check.
constexpr int kGESystemFileKind = 1;

// Genotype classes of a gene (its allele count is checked where it is read).
int classes_of(const Gene& gene) { return class_count(gene.NumAlleles); }

// Each number of a list read on the unit's last line lies in lo..hi.
void expect_list(const rt::Unit& unit, const Array1<std::int32_t>& list, std::int64_t lo, std::int64_t hi,
                 const std::string& what) {
  for (const std::int32_t v : list) expect_range(unit, unit.line(), v, lo, hi, what);
}

// Highest chromosome number of all genes; INT_MIN when there are no genes.
std::int32_t highest_chromosome(const GESystem& sys) {
  std::int32_t highest = INT_MIN;
  for (int g = 1; g <= sys.NumGenes; ++g) highest = std::max(highest, sys.Genes(g).GeneChromosome);
  return highest;
}

// The head of an environment type's, trait's, gene's, network's or plug-in's record: its number
// (not compared with anything), then its name when the system names them.
void read_record_head(rt::Unit& unit, std::int32_t names_defined, std::string& name) {
  BRLIB_NEXTINPUT(unit.number());
  rt::skip_read(unit);
  if (names_defined == 1) name = rt::read_name(unit, kNameLength);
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
  const GESystem& sys = ge_system();
  const int line = unit.line();
  expect_range(unit, line, gene.ETAlleleOfInterest(s, e), 0, gene.NumAlleles, "the allele of interest");
  expect_range(unit, line, gene.GeneNetwork(s, e), 0, std::max(sys.NumNetworks, 0), "the network");
  expect_range(unit, line, gene.GenePlugin(s, e), 0, std::max(sys.NumPlugins, 0), "the plug-in model");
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
  const GESystem& sys = ge_system();
  for (std::size_t g = 0; g < row.size(); ++g) {
    // 0 stands for a gene that has no target (a plug-in gene).
    expect_range(unit, unit.line(), row[g], 0, sys.Genes(int(g) + 1).NumAlleles,
                 "gene " + std::to_string(g + 1) + ": allele");
    table(e, int(g) + 1, h) = row[g];
  }
}

// One set of the target section: allele rows per environment index, then one value row per trait.
void read_target_set(rt::Unit& unit, Array3<std::int8_t>& genotype, Array2<float>& value, bool digits) {
  GESystem& sys = ge_system();
  const int tpe = sys.NumETs + 1;
  BRLIB_NEXTINPUT(unit.number());
  // Two allele rows per environment index and one value row per trait follow.
  expect_count(unit, unit.line() + 1, 2 * std::int64_t(tpe) + std::max(sys.NumTraits + 1, 0), records_left(unit),
               "the number of target rows");
  std::vector<std::int8_t> row;
  allocating(unit, [&] {
    genotype.make(1, tpe, 1, sys.NumGenes, 1, 2, std::int8_t(0));
    value.make(0, sys.NumTraits, 1, tpe, 0.0f);
    row.resize(std::size_t(std::max(sys.NumGenes, 0)));
  });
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
  read_ge_system_file(path);
  BRLIB_DEFINETPEENTITYVALUES(1);
  BRLIB_READPLUGININPUT();
}

void read_ge_system_file(const std::string& path) {
  if (path.empty() || !rt::try_open(kGESystemUnit, path, rt::Status::Old))
    rt::stop("G-E system input file does not exist!");

  ge_system_changed();  // a read that fails part way leaves a system of its own too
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

  // Every gene, environment type, trait, network and plug-in takes records of its own after this one.
  const int line = unit.line();
  const std::int64_t left = records_left(unit);
  expect_count(unit, line, sys.NumGenes, left, "the number of genes");
  // The TPE follows the environment types at index NumETs + 1, which a negative count would
  // put before every table.
  expect_range(unit, line, sys.NumETs, 0, left, "the number of environment types");
  expect_count(unit, line, sys.NumTraits, left, "the number of traits");
  expect_count(unit, line, sys.NumNetworks, left, "the number of networks");
  expect_count(unit, line, sys.NumPlugins, left, "the number of plug-in models");
  // Each trait gives one error row per environment type.
  expect_count(unit, line, std::int64_t(std::max(sys.NumTraits, 0)) * std::max(sys.NumETs, 0), left,
               "the number of error rows (traits times environment types)");

  // A negative count gives an empty table (no trait at all for a negative NumTraits).
  allocating(unit, [&] {
    sys.Genes.make(1, sys.NumGenes);
    sys.ETs.make(1, sys.NumETs);
    sys.Traits.make(0, sys.NumTraits);
    sys.Networks.make(1, sys.NumNetworks);
    sys.Plugins.make(1, sys.NumPlugins);
  });
}

void BRLIB_READGESYSTEM2(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  for (int i = 1; i <= sys.NumETs; ++i) {
    EnvironmentType& et = sys.ETs(i);
    read_record_head(unit, sys.ETNamesDefined, et.ETName);
    rt::read_list(unit, et.ETFreq);
  }
}

void BRLIB_READGESYSTEM3(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  for (int t = 0; t <= sys.NumTraits; ++t) {
    Trait& trait = sys.Traits(t);
    read_record_head(unit, sys.TraitNamesDefined, trait.TraitName);
    rt::read_list(unit, trait.NumTraitGenes, trait.NumAdditiveGenes, trait.NumTraitNetworks,
                  trait.NumTraitPlugins);

    // The additive genes are among the trait's genes, and the target genotypes walk them by their
    // count whether or not a list was made.
    expect_count(unit, unit.line(), trait.NumAdditiveGenes, std::max(trait.NumTraitGenes, 0),
                 "the number of additive genes");
    // Without genes no list is made or read, whatever the network and plug-in counts say.
    if (trait.NumTraitGenes > 0) {
      const int line = unit.line();
      expect_count(unit, line, trait.NumTraitGenes, sys.NumGenes, "the number of genes of the trait");
      expect_count(unit, line, trait.NumTraitNetworks, std::max(sys.NumNetworks, 0),
                   "the number of networks of the trait");
      expect_count(unit, line, trait.NumTraitPlugins, std::max(sys.NumPlugins, 0),
                   "the number of plug-in models of the trait");
      trait.TraitGenes.make(1, trait.NumTraitGenes);
      trait.GeneTraitSlot.make(1, trait.NumTraitGenes);
      trait.AdditiveGenes.make(1, trait.NumAdditiveGenes);
      trait.TraitNetworks.make(1, trait.NumTraitNetworks);
      trait.TraitPlugins.make(1, trait.NumTraitPlugins);
      rt::read_list(unit, trait.TraitGenes);
      expect_list(unit, trait.TraitGenes, 1, sys.NumGenes, "gene");
      rt::read_list(unit, trait.GeneTraitSlot);
      // The slots are checked against their genes once the genes are read.
      expect_list(unit, trait.GeneTraitSlot, 1, std::max(sys.NumTraits, 1), "trait slot");
      if (trait.NumAdditiveGenes > 0) {
        rt::read_list(unit, trait.AdditiveGenes);
        expect_list(unit, trait.AdditiveGenes, 1, sys.NumGenes, "additive gene");
      }
      if (trait.NumTraitNetworks > 0) {
        rt::read_list(unit, trait.TraitNetworks);
        expect_list(unit, trait.TraitNetworks, 1, sys.NumNetworks, "network");
      }
      if (trait.NumTraitPlugins > 0) {
        rt::read_list(unit, trait.TraitPlugins);
        expect_list(unit, trait.TraitPlugins, 1, sys.NumPlugins, "plug-in model");
      }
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
    read_record_head(unit, sys.GeneNamesDefined, gene.GeneName);
    rt::read_list(unit, gene.GeneChromosome, gene.RecombFreq, gene.NumAlleles, gene.AlleleOfInterest,
                  gene.NumGeneTraits);
    const int line = unit.line();
    // The chromosome table is sized by the highest number.
    expect_count(unit, line, gene.GeneChromosome, most_chromosomes(sys.NumGenes), "the chromosome");
    expect_range(unit, line, gene.NumAlleles, 1, kMaxAlleles, "the number of alleles");
    // 0 stands for none (a marker locus before its target genotypes are found).
    expect_range(unit, line, gene.AlleleOfInterest, 0, gene.NumAlleles, "the allele of interest");
    // One slot per trait at most.
    expect_count(unit, line, gene.NumGeneTraits, std::max(sys.NumTraits, 0), "the number of trait slots");
    if (sys.AlleleNamesDefined == 1) {
      gene.AlleleNames.make(1, gene.NumAlleles);
      for (int a = 1; a <= gene.NumAlleles; ++a) gene.AlleleNames(a) = rt::read_name(unit, kAlleleNameLength);
    }

    if (gene.NumGeneTraits < 1) {  // a marker locus only
      read_marker_row(unit, gene);
      continue;
    }

    const int slots = gene.NumGeneTraits;
    // One slot row per slot and environment type follows.
    expect_count(unit, line, std::int64_t(slots) * std::max(sys.NumETs, 0), records_left(unit),
                 "the number of slot rows (slots times environment types)");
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
      expect_range(unit, unit.line() + 1, gene.GeneTraits(s), 1, sys.NumTraits, "slot " + std::to_string(s) + ": the trait");
      for (int e = 1; e <= sys.NumETs; ++e) read_slot_row(unit, gene, s, e);
    }
  }
  sys.NumChromosomes = highest_chromosome(sys);

  // Each trait's gene slots exist on their genes (the genes follow the traits in the file).
  for (int t = 1; t <= sys.NumTraits; ++t) {  // the marker set's genes have no slots
    const Trait& trait = sys.Traits(t);
    for (int j = 1; j <= std::max(trait.NumTraitGenes, 0); ++j) {
      // An additive gene takes the slot of its place in the list too.
      for (const int g : {trait.TraitGenes(j), j <= trait.NumAdditiveGenes ? trait.AdditiveGenes(j) : 0}) {
        if (g < 1) continue;
        const int slots = std::max<int>(sys.Genes(g).NumGeneTraits, 0);
        if (trait.GeneTraitSlot(j) > slots)
          unit.read_error(unit.line(), "trait " + std::to_string(t) + " names slot " +
                                           std::to_string(trait.GeneTraitSlot(j)) + " of gene " +
                                           std::to_string(g) + ", which has " + std::to_string(slots) + " slots");
      }
    }
  }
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
    read_record_head(unit, sys.NetworkNamesDefined, net.NetName);
    rt::read_list(unit, net.NumNetGenes);
    expect_count(unit, unit.line(), net.NumNetGenes, sys.NumGenes, "the number of genes of the network");
    net.NetGenes.make(1, net.NumNetGenes);
    rt::read_list(unit, net.NetGenes);
    const int genes_line = unit.line();
    expect_list(unit, net.NetGenes, 1, sys.NumGenes, "gene");

    // Multiplier k = product of the class counts of the genes after k; the last gene varies fastest.
    net.NetMultipliers.make(1, net.NumNetGenes);
    std::int64_t combinations = 1;
    for (int k = net.NumNetGenes; k >= 1; --k) {
      net.NetMultipliers(k) = std::int32_t(combinations);
      combinations *= classes_of(sys.Genes(net.NetGenes(k)));
      if (combinations > INT32_MAX)
        unit.read_error(genes_line, "network " + std::to_string(n) +
                                        " has more genotype combinations than a 32-bit index holds");
    }

    rt::read_list(unit, net.NumCombinations);
    // One value per combination of its genes' classes: no fewer (reads past the values), no more;
    // a network without genes may have no value at all.
    expect_range(unit, unit.line(), net.NumCombinations, net.NumNetGenes > 0 ? combinations : 0, combinations,
                 "the number of combinations");
    rt::read_list(unit, net.NetTrait);
    expect_range(unit, unit.line(), net.NetTrait, 1, sys.NumTraits, "the trait of the network");
    rt::read_list(unit, net.NetFitnessType);
    rt::read_list(unit, net.NumNetETs);
    expect_count(unit, unit.line(), net.NumNetETs, std::max(sys.NumETs, 0), "the number of environment types");
    net.NetETs.make(1, net.NumNetETs);
    allocating(unit, [&] { net.NetValues.make(1, net.NumCombinations, 0.0f); });
    rt::read_list(unit, net.NetETs);
    expect_list(unit, net.NetETs, 1, sys.NumETs, "environment type");
    if (net.NetFitnessType == 0) rt::read_list(unit, net.NetValues);
  }
}

void BRLIB_READGESYSTEM7(int unit_number) {
  rt::Unit& unit = rt::unit(unit_number);
  GESystem& sys = ge_system();
  for (int p = 1; p <= sys.NumPlugins; ++p) {
    PluginModel& plugin = sys.Plugins(p);
    read_record_head(unit, sys.PluginNamesDefined, plugin.PluginName);
    rt::read_list(unit, plugin.PluginType);
    plugin.PluginFile = rt::read_name(unit, kNameLength);
    rt::read_list(unit, plugin.NumPluginGenes);
    expect_count(unit, unit.line(), plugin.NumPluginGenes, sys.NumGenes, "the number of genes of the plug-in model");
    plugin.PluginGenes.make(1, plugin.NumPluginGenes);
    rt::read_list(unit, plugin.PluginGenes);
    expect_list(unit, plugin.PluginGenes, 1, sys.NumGenes, "gene");
    rt::read_list(unit, plugin.PluginTrait);
    expect_range(unit, unit.line(), plugin.PluginTrait, 1, sys.NumTraits, "the trait of the plug-in model");
    rt::read_list(unit, plugin.NumPluginETs);
    expect_count(unit, unit.line(), plugin.NumPluginETs, std::max(sys.NumETs, 0), "the number of environment types");
    plugin.PluginETs.make(1, plugin.NumPluginETs);
    rt::read_list(unit, plugin.PluginETs);
    expect_list(unit, plugin.PluginETs, 1, sys.NumETs, "environment type");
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
