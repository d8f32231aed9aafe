#pragma once
// The one genotype-environment system of the process: genes, chromosomes, traits, environment
// types, epistatic networks, plug-in models and the best and worst genotypes. Every library
// routine and both programs read and write it directly through ge_system(); it is emptied only
// by BRLIB_CLOSEDOWN with code 9.
//
// Conventions: tables of records run from 1 (Traits from 0, trait 0 being the marker set);
// environment-type dimensions that include the TPE run 1..NumETs+1 with the TPE last. A list
// that is not made is absent: consumers go by the counts. Every new table element starts as a
// default-constructed record, which is the record kind's default element.

#include <cstdint>
#include <string>

#include "Bounded.h"
#include "Text.h"

namespace brlib {

inline constexpr int kNameLength = 30;        // names of ETs, traits, genes, networks, plug-ins
inline constexpr int kAlleleNameLength = 15;
inline constexpr int kModelLabelLength = 20;

// ModelLabel as it stands at start and after release.
inline std::string default_model_label() { return fit("E(NK)=", kModelLabelLength); }

struct EnvironmentType {
  std::string ETName = blanks(kNameLength);
  float ETFreq = 0.0f;
};

// One entry of a trait's TPE entity list: an additive gene or a TPE network set.
struct TPEEntity {
  std::int32_t EntityKind = 1;   // 1 additive gene, 2 TPE network set
  std::int32_t EntityIndex = 0;  // kind 1 gene number; kind 2 first network of the set
  std::int32_t EntitySlot = 0;   // kind 1 the gene's trait slot; kind 2 stays 0
  Array1<float> TPEValues;       // per genotype class (kind 1) or combination index (kind 2)
};

struct Trait {
  std::string TraitName = blanks(kNameLength);
  std::int32_t NumTraitGenes = 0;
  std::int32_t NumAdditiveGenes = 0;
  std::int32_t NumTraitNetworks = 0;
  std::int32_t NumTraitPlugins = 0;
  Array1<std::int32_t> TraitGenes;     // (1:NumTraitGenes), additive genes first
  Array1<std::int32_t> GeneTraitSlot;  // (1:NumTraitGenes)
  Array1<std::int32_t> AdditiveGenes;  // (1:NumAdditiveGenes)
  Array1<std::int32_t> TraitNetworks;  // (1:NumTraitNetworks)
  Array1<std::int32_t> TraitPlugins;   // (1:NumTraitPlugins)
  Array2<float> ErrorTable;            // (1:NumETs, 1:3) within, among, mixture; traits >= 1 only
  std::int32_t WithinErrorType = 0;
  std::int32_t AmongErrorType = 0;
  std::int32_t MixtureErrorType = 0;
  std::int32_t NumTPEEntities = 0;
  Array1<TPEEntity> TPEEntities;
};

struct Gene {
  std::string GeneName = blanks(kNameLength);
  std::int32_t GeneChromosome = 1;
  std::int8_t NumAlleles = 2;
  Array1<std::string> AlleleNames;  // (1:NumAlleles), only when AlleleNamesDefined = 1
  std::int8_t AlleleOfInterest = 1;
  std::int8_t BackgroundAllele = 0;
  float RecombFreq = 0.5f;          // to the gene before it
  std::int32_t NumGeneTraits = 1;   // trait slots; 0 = marker locus only
  // Slot tables, only for NumGeneTraits >= 1; (slot, ET[, ...]).
  Array1<std::int32_t> GeneTraits;          // (1:NumGeneTraits)
  Array2<std::int8_t> ETAlleleOfInterest;   // (1:NumGeneTraits, 1:NumETs)
  Array2<std::int32_t> EffectType;          // (1:NumGeneTraits, 1:NumETs)
  Array2<std::int32_t> GeneNetwork;         // (1:NumGeneTraits, 1:NumETs), 0 none
  Array2<std::int32_t> GenePlugin;          // (1:NumGeneTraits, 1:NumETs), 0 none
  Array3<float> GeneEffects;                // (1:NumGeneTraits, 1:NumETs, 1:3), engine only
  Array3<float> GenoValue;                  // (1:NumGeneTraits, 1:NumETs, 1:class count)
  std::int32_t MarkerType = 0;
  std::int32_t MarkerGene = 0;
  std::int32_t MarkerInput = 0;             // engine only
  Array1<float> MarkerValue;                // (1:class count), only with a marker row
};

// Derived from the genes by the reader.
struct Chromosome {
  std::int32_t NumChromGenes = 0;
  Array1<std::int32_t> ChromGenes;  // (1:NumChromGenes), ascending gene numbers
};

struct EpistaticNetwork {
  std::string NetName = blanks(kNameLength);
  std::int32_t NumNetGenes = 0;
  std::int32_t NumCombinations = 0;
  std::int32_t NetTrait = 1;
  std::int32_t NetFitnessType = 0;       // 0 given, > 0 drawn, < 0 stays 0.0
  std::int32_t NumNetETs = 0;
  Array1<std::int32_t> NetETs;           // (1:NumNetETs)
  Array1<std::int32_t> NetGenes;         // (1:NumNetGenes), first gene most significant
  Array1<std::int32_t> NetMultipliers;   // (1:NumNetGenes), derived, last is 1
  Array1<float> NetValues;               // (1:NumCombinations)
};

struct PluginModel {
  std::string PluginName = blanks(kNameLength);
  std::string PluginFile = blanks(kNameLength);
  std::int32_t PluginType = 0;  // 101 crop-growth lookup
  std::int32_t NumPluginGenes = 0;
  std::int32_t PluginTrait = 1;
  std::int32_t NumPluginETs = 0;
  std::int32_t PluginActive = 1;
  Array1<std::int32_t> PluginETs;    // (1:NumPluginETs)
  Array1<std::int32_t> PluginGenes;  // (1:NumPluginGenes)
};

struct GESystem {
  // Complexity switches.
  std::int32_t AlleleModel = 0;
  std::int32_t EpistasisSwitch = 0;
  std::int32_t MarkerSwitch = 0;
  std::int32_t RandomModelsSwitch = 0;
  std::int32_t PluginSwitch = 0;
  // Names switches.
  std::int32_t ETNamesDefined = 0;
  std::int32_t TraitNamesDefined = 0;
  std::int32_t GeneNamesDefined = 0;
  std::int32_t AlleleNamesDefined = 0;
  std::int32_t NetworkNamesDefined = 0;
  std::int32_t PluginNamesDefined = 0;
  std::int32_t PopNamesDefined = 0;

  std::int32_t NumModels = 1;
  std::int32_t GESeed = 0;
  std::int32_t NumGenes = 0;
  std::int32_t NumETs = 0;
  std::int32_t NumTraits = 0;
  std::int32_t NumNetworks = 0;
  std::int32_t NumPlugins = 0;
  std::int32_t NumChromosomes = 0;  // derived: highest GeneChromosome; release keeps it
  std::string ModelLabel = default_model_label();

  Array1<EnvironmentType> ETs;       // (1:NumETs)
  Array1<Trait> Traits;              // (0:NumTraits), trait 0 the marker set
  Array1<Chromosome> Chromosomes;    // (1:NumChromosomes)
  Array1<Gene> Genes;                // (1:NumGenes)
  Array1<EpistaticNetwork> Networks; // (1:NumNetworks)
  Array1<PluginModel> Plugins;       // (1:NumPlugins)

  // Best set, then worst set; genotypes (1:NumETs+1, 1:NumGenes, 1:2), values (0:NumTraits, 1:NumETs+1).
  Array3<std::int8_t> TargetGenotype;
  Array2<float> BestValue;
  Array3<std::int8_t> WorstGenotype;
  Array2<float> WorstValue;
};

// The process's one G-E system (module data; created empty on first use).
GESystem& ge_system();

// The one place that invalidates what is derived from the G-E system (the genotype-value tables,
// the trait gene and TPE entity lists, the recombination thresholds): every routine that reads,
// releases or redraws genes, traits, effects or TPE entities calls it, and each derived table is
// made again at its next use.
void ge_system_changed();
// Counts the changes; a derived table remembers the revision it was made from.
std::uint64_t ge_system_revision();

// The TPE value of a quantity given per environment type: the ETFreq-weighted sum of value(e)
// over e = 1..NumETs, formed in double.
template <class Value>
double tpe_sum(const GESystem& ges, Value value) {
  double sum = 0.0;
  for (int e = 1; e <= ges.NumETs; ++e) sum += double(ges.ETs(e).ETFreq) * double(value(e));
  return sum;
}

}  // namespace brlib
