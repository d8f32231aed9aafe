/*
 * Checks and completes the process's G-E system after the readers have filled it in place.
 * verify_ge_system changes nothing and collects each failed check as a code and an item.
 * finalise_ge_system derives, in order, the marker set, each trait's gene, network and plug-in
 * lists, network multipliers and effect types, chromosome lists and switches; the order matters
 * because the switches read the trait lists and effect types built before them. fix_random_seed
 * reads the random-models switch, and set_alleles_of_interest reads the target genotypes, so
 * make_target_genotypes must run before it.
 */
#include "SystemBuild.h"

#include <algorithm>
#include <utility>

#include "Brlibm_TargetGenotypes.h"
#include "GESystem.h"
#include "GESystemCheck.h"
#include "GenotypeClass.h"
#include "Text.h"
#include "numerics/Random.h"

namespace engine {

namespace {

using brlib::Gene;
using brlib::GESystem;
using brlib::ge_system;

// Message codes of the checks.
enum Code : int {
  // The codes are reported as they stand; each failure pairs one with a gene number, a trait
  // number, or 0 for the whole system.
  kHeritability = 135,
  kRecombination = 136,
  kChromosomeOrder = 137,
  kAlleleCount = 138,
  kTrait = 139,
  kNetwork = 140,
  kPleiotropicTraits = 141,
  kETFrequencies = 151,
  kRecombinationGene1 = 152,
};

// These tolerances let float values just past a bound pass: recombination from -0.00001 to
// 0.50001, heritability up to 1.0001, and an environment-type frequency sum down to 0.9999. A gene
// that starts a chromosome needs a recombination of at least 0.49999.
constexpr float kFrequencySlack = 0.0001f;
constexpr float kMaxHeritability = 1.0001f;
constexpr float kUnlinked = 0.49999f;
constexpr float kMaxRecombination = 0.50001f;
constexpr float kMinRecombination = -0.00001f;

// A gene has trait slots only when it claims at least one and its slot array was made; every slot
// loop in this file checks this first.
bool slot_made(const Gene& gene) { return gene.NumGeneTraits >= 1 && gene.GeneTraits.made(); }

// The slot of `gene` whose trait is t, or 0.
int slot_of_trait(const Gene& gene, int t) {
  if (!slot_made(gene)) return 0;
  for (int s = 1; s <= gene.NumGeneTraits; ++s)
    if (gene.GeneTraits(s) == t) return s;
  return 0;
}

void check_gene(const GESystem& sys, int g, std::vector<CheckFailure>& failures) {
  const Gene& gene = sys.Genes(g);
  // Allele counts must lie from 1 to kMaxAlleles.
  if (gene.NumAlleles < 1 || gene.NumAlleles > brlib::kMaxAlleles) failures.push_back({kAlleleCount, g});
  if (gene.RecombFreq > kMaxRecombination || gene.RecombFreq < kMinRecombination)
    failures.push_back({kRecombination, g});
  if (!slot_made(gene)) return;
  const int slots = gene.NumGeneTraits;

  bool bad_trait = false;
  // A slot's trait must lie in 1..NumTraits; trait 0 is the marker set and fails here.
  for (int s = 1; s <= slots; ++s) bad_trait |= gene.GeneTraits(s) < 1 || gene.GeneTraits(s) > sys.NumTraits;
  if (bad_trait) failures.push_back({kTrait, g});

  // A slot's network must be one of the system's and belong to the slot's trait: the network's
  // trait lists it, and the finalising writes into that slot.
  bool bad_network = false;
  for (int s = 1; s <= slots; ++s)
    for (int e = 1; e <= sys.NumETs; ++e) {
      const int n = gene.GeneNetwork(s, e);
      const int p = gene.GenePlugin(s, e);
      // Network and plug-in 0 mean none; a nonzero network must also carry the slot's trait.
      if (n < 0 || n > sys.NumNetworks || p < 0 || p > sys.NumPlugins) bad_network = true;
      else if (n >= 1 && sys.Networks(n).NetTrait != gene.GeneTraits(s)) bad_network = true;
    }
  if (bad_network) failures.push_back({kNetwork, g});

  bool repeated = false;
  // Every pair of slots is compared: traits 2, 5, 2 give one failure for the gene.
  for (int s = 2; s <= slots; ++s)
    for (int r = 1; r < s; ++r) repeated |= gene.GeneTraits(s) == gene.GeneTraits(r);
  if (slots > 1 && repeated) failures.push_back({kPleiotropicTraits, g});
}

// Whether slot s of the gene acts without a network and a plug-in in some environment type.
bool additive_slot(const Gene& gene, int s, int num_ets) {
  // One environment type with neither a network nor a plug-in is enough: a slot with a network in
  // ET 1 and nothing in ET 2 counts as additive.
  for (int e = 1; e <= num_ets; ++e)
    if (gene.GeneNetwork(s, e) == 0 && gene.GenePlugin(s, e) == 0) return true;
  return false;
}

template <class Pred>
bool any_et(int num_ets, Pred pred) {
  for (int e = 1; e <= num_ets; ++e)
    if (pred(e)) return true;
  return false;
}

// Resizes the list to indices 1..size and copies the values in order.
void make_list(brlib::Array1<std::int32_t>& list, const std::vector<std::int32_t>& values) {
  list.make(1, int(values.size()));
  std::copy(values.begin(), values.end(), list.begin());
}

void finalise_marker_set(GESystem& sys) {
  // A negative trait count leaves the table empty, the marker set included.
  if (sys.NumTraits < 0) return;
  // Trait 0 holds the marker set: every gene with MarkerType above 0, each through slot 1, with no
  // additive genes, networks or plug-ins.
  brlib::Trait& markers = sys.Traits(0);
  markers.TraitName = brlib::fit("Markers", brlib::kNameLength);
  std::vector<std::int32_t> genes;
  for (int g = 1; g <= sys.NumGenes; ++g)
    if (sys.Genes(g).MarkerType > 0) genes.push_back(g);
  markers.NumTraitGenes = std::int32_t(genes.size());
  markers.NumAdditiveGenes = markers.NumTraitNetworks = markers.NumTraitPlugins = 0;
  make_list(markers.TraitGenes, genes);
  make_list(markers.GeneTraitSlot, std::vector<std::int32_t>(genes.size(), 1));
  make_list(markers.AdditiveGenes, {});
  make_list(markers.TraitNetworks, {});
  make_list(markers.TraitPlugins, {});
}

void finalise_trait(GESystem& sys, int t) {
  brlib::Trait& trait = sys.Traits(t);
  std::vector<std::int32_t> additive, additive_slots, others, other_slots;
  // Flags are indexed by network or plug-in number, with index 0 unused, and mark those this
  // trait's genes name in any environment type.
  std::vector<char> named_network(std::size_t(std::max(sys.NumNetworks, 0)) + 1, 0);
  std::vector<char> named_plugin(std::size_t(std::max(sys.NumPlugins, 0)) + 1, 0);
  for (int g = 1; g <= sys.NumGenes; ++g) {
    const Gene& gene = sys.Genes(g);
    const int s = slot_of_trait(gene, t);
    if (s == 0) continue;
    for (int e = 1; e <= sys.NumETs; ++e) {
      const int n = gene.GeneNetwork(s, e);
      const int p = gene.GenePlugin(s, e);
      // Numbers outside the system's range set no flag; verify_ge_system reports them.
      if (n >= 1 && n <= sys.NumNetworks) named_network[std::size_t(n)] = 1;
      if (p >= 1 && p <= sys.NumPlugins) named_plugin[std::size_t(p)] = 1;
    }
    if (additive_slot(gene, s, sys.NumETs)) {
      additive.push_back(g);
      additive_slots.push_back(s);
    } else {
      others.push_back(g);
      other_slots.push_back(s);
    }
  }
  // Each trait lists the networks (plug-ins) that belong to it and that its genes name, in
  // their own order; the counts are those of the lists.
  std::vector<std::int32_t> networks, plugins;
  for (int k = 1; k <= sys.NumNetworks; ++k)
    if (sys.Networks(k).NetTrait == t && named_network[std::size_t(k)]) networks.push_back(k);
  for (int p = 1; p <= sys.NumPlugins; ++p)
    if (sys.Plugins(p).PluginTrait == t && named_plugin[std::size_t(p)]) plugins.push_back(p);

  trait.NumTraitGenes = std::int32_t(additive.size() + others.size());
  trait.NumAdditiveGenes = std::int32_t(additive.size());
  trait.NumTraitNetworks = std::int32_t(networks.size());
  trait.NumTraitPlugins = std::int32_t(plugins.size());
  // AdditiveGenes is taken before the join below changes the additive vector.
  make_list(trait.AdditiveGenes, additive);
  // TraitGenes lists the additive genes first and then the others, each in gene order, and
  // GeneTraitSlot is joined in the same way so the two stay parallel. For example, genes 1
  // (additive), 2 (not) and 3 (additive) give TraitGenes 1, 3, 2.
  additive.insert(additive.end(), others.begin(), others.end());
  additive_slots.insert(additive_slots.end(), other_slots.begin(), other_slots.end());
  make_list(trait.TraitGenes, additive);
  make_list(trait.GeneTraitSlot, additive_slots);
  make_list(trait.TraitNetworks, networks);
  make_list(trait.TraitPlugins, plugins);
}

void finalise_network(GESystem& sys, int k) {
  brlib::EpistaticNetwork& net = sys.Networks(k);
  // A negative gene count is treated as no genes.
  const int n = std::max(net.NumNetGenes, 0);
  net.NetMultipliers.make(1, n);
  // Multipliers are place values built from the last gene backwards: the last gene gets 1, and
  // each earlier gene gets the product of the class counts of the genes after it. With class
  // counts 3 and 6, the multipliers are 6 and 1.
  std::int64_t multiplier = 1;
  for (int j = n; j >= 1; --j) {
    // The 64-bit product is clamped to INT32_MAX when it is stored.
    net.NetMultipliers(j) = std::int32_t(std::min<std::int64_t>(multiplier, INT32_MAX));
    const int gene = net.NetGenes(j);
    // A gene number out of range adds a factor of 1.
    if (gene >= 1 && gene <= sys.NumGenes) multiplier *= brlib::class_count(sys.Genes(gene).NumAlleles);
  }
  // The network's fitness type stands where each of its genes names it, and nowhere else.
  for (int j = 1; j <= n; ++j) {
    const int g = net.NetGenes(j);
    if (g < 1 || g > sys.NumGenes) continue;
    Gene& gene = sys.Genes(g);
    if (!slot_made(gene)) continue;
    for (int s = 1; s <= gene.NumGeneTraits; ++s)
      for (int e = 1; e <= sys.NumETs; ++e)
        if (gene.GeneNetwork(s, e) == k) gene.EffectType(s, e) = net.NetFitnessType;
  }
}

void finalise_chromosomes(GESystem& sys) {
  std::int32_t highest = 0;
  // Chromosome numbers below 1 never raise the highest, so with no genes the table is sized to 0.
  for (int g = 1; g <= sys.NumGenes; ++g) highest = std::max(highest, sys.Genes(g).GeneChromosome);
  sys.NumChromosomes = highest;
  sys.Chromosomes.make(1, highest);
  std::vector<std::vector<std::int32_t>> genes(std::size_t(highest) + 1);
  for (int g = 1; g <= sys.NumGenes; ++g) {
    const int k = sys.Genes(g).GeneChromosome;
    // Genes on chromosome 0 or below go on no list; each list keeps gene order.
    if (k >= 1) genes[std::size_t(k)].push_back(g);
  }
  for (int k = 1; k <= highest; ++k) {
    brlib::Chromosome& c = sys.Chromosomes(k);
    c.NumChromGenes = std::int32_t(genes[std::size_t(k)].size());
    make_list(c.ChromGenes, genes[std::size_t(k)]);
  }
}

bool trait_has_random_effects(const GESystem& sys, int t) {
  const brlib::Trait& trait = sys.Traits(t);
  for (int j = 1; j <= trait.NumTraitGenes; ++j) {
    const Gene& gene = sys.Genes(trait.TraitGenes(j));
    const int s = trait.GeneTraitSlot(j);
    // Any nonzero effect type in any environment type of any of the trait's genes counts.
    if (any_et(sys.NumETs, [&](int e) { return gene.EffectType(s, e) != 0; })) return true;
  }
  return false;
}

void finalise_switches(GESystem& sys) {
  for (int g = 1; g <= sys.NumGenes; ++g)
    if (sys.Genes(g).NumAlleles > 2) sys.AlleleModel = 1;
  if (sys.NumNetworks > 0) sys.EpistasisSwitch = 1;
  if (sys.NumTraits >= 0 && sys.Traits(0).NumTraitGenes >= 1) sys.MarkerSwitch = 1;
  for (int t = 1; t <= sys.NumTraits; ++t)
    if (trait_has_random_effects(sys, t)) sys.RandomModelsSwitch = 1;
  if (sys.NumPlugins > 0) sys.PluginSwitch = 1;
  // Without random models, the system has exactly one model.
  if (sys.RandomModelsSwitch == 0) sys.NumModels = 1;
}

ClockSource& clock_source() {
  static ClockSource clock;
  return clock;
}

}  // namespace

std::vector<CheckFailure> verify_ge_system() {
  const GESystem& sys = ge_system();
  std::vector<CheckFailure> failures;

  double sum = 0.0;
  for (int e = 1; e <= sys.NumETs; ++e) sum += double(sys.ETs(e).ETFreq);
  // The sum is taken in double, and only a shortfall beyond the slack fails: a sum of 0.9995
  // fails, while a sum above 1 passes.
  if (1.0f - float(sum) > kFrequencySlack) failures.push_back({kETFrequencies, 0});

  for (int t = 1; t <= sys.NumTraits; ++t) {
    const brlib::Trait& trait = sys.Traits(t);
    // Only traits with WithinErrorType 1 and a made error table are checked, using column 1 of
    // each environment-type row.
    if (trait.WithinErrorType != 1 || !trait.ErrorTable.made()) continue;
    if (any_et(sys.NumETs, [&](int e) { return trait.ErrorTable(e, 1) > kMaxHeritability; }))
      failures.push_back({kHeritability, t});
  }

  // The chromosome table gets one record per number up to the highest, so that number is held to
  // the library's rule before anything is sized by it; genes rise by one chromosome at most, so
  // only a gene that starts a chromosome can pass the rule.
  const std::int64_t most_chromosomes = brlib::most_chromosomes(sys.NumGenes);
  if (sys.NumGenes >= 1) {
    // Gene 1 always starts a chromosome, so it too must be unlinked; this failure carries item 0.
    if (sys.Genes(1).RecombFreq < kUnlinked) failures.push_back({kRecombinationGene1, 0});
    // Chromosomes are numbered from 1: a gene before chromosome 1 would lie on none of them.
    const std::int32_t first = sys.Genes(1).GeneChromosome;
    if (first < 1 || first > most_chromosomes) failures.push_back({kChromosomeOrder, 1});
  }
  for (int i = 2; i <= sys.NumGenes; ++i) {
    const Gene& gene = sys.Genes(i);
    const int previous = sys.Genes(i - 1).GeneChromosome;
    // A rise in chromosome starts a new one: its gene must be unlinked, and the rise must be
    // exactly 1 and stay within the limit. Chromosomes 1, 1, 3 fail at gene 3; the 64-bit
    // difference keeps the subtraction from overflowing.
    if (gene.GeneChromosome > previous) {
      if (gene.RecombFreq < kUnlinked) failures.push_back({kRecombination, i});
      if (std::int64_t(gene.GeneChromosome) - previous > 1 || gene.GeneChromosome > most_chromosomes)
        failures.push_back({kChromosomeOrder, i});
    }
    // A drop in chromosome number fails as well.
    if (gene.GeneChromosome < previous) failures.push_back({kChromosomeOrder, i});
  }
  for (int g = 1; g <= sys.NumGenes; ++g) check_gene(sys, g, failures);
  return failures;
}

void finalise_ge_system() {
  GESystem& sys = ge_system();
  // Each step reads what the steps before it wrote; see finalise_switches.
  finalise_marker_set(sys);
  for (int t = 1; t <= sys.NumTraits; ++t) finalise_trait(sys, t);
  for (int k = 1; k <= sys.NumNetworks; ++k) finalise_network(sys, k);
  finalise_chromosomes(sys);
  finalise_switches(sys);
  // The system was built in place by the readers: no table kept from an earlier one may serve it.
  brlib::ge_system_changed();
}

void set_clock_source(ClockSource clock) { clock_source() = std::move(clock); }

void fix_random_seed() {
  GESystem& sys = ge_system();
  // Only a system with random models and a seed of 0 is seeded here.
  if (sys.RandomModelsSwitch != 1 || sys.GESeed != 0) return;
  // Without a clock set here, the stream takes its own clock seed (or the fixed one standing for it).
  if (clock_source()) {
    const TimeOfDay now = clock_source()();
    // The test clock, when one is set, gives the hour, minute and second the seed is made from.
    num::RNSET(num::clock_seed(now.hour, now.minute, now.second));
  } else {
    num::RNSET(0);
  }
  // The seed read back from the stream is stored in GESeed.
  sys.GESeed = num::RNGET();
}

void make_target_genotypes() {
  GESystem& sys = ge_system();
  // Environment types run 1..NumETs, and column NumETs+1 holds the TPE.
  const int tpe = sys.NumETs + 1;
  // All four tables start zeroed before the library fills them; the value tables include trait 0.
  sys.TargetGenotype.make(1, tpe, 1, sys.NumGenes, 1, 2, std::int8_t(0));
  sys.BestValue.make(0, sys.NumTraits, 1, tpe, 0.0f);
  sys.WorstGenotype.make(1, tpe, 1, sys.NumGenes, 1, 2, std::int8_t(0));
  sys.WorstValue.make(0, sys.NumTraits, 1, tpe, 0.0f);
  brlib::BRLIB_TARGETGENOTYPES();
  // Zeroing runs after the library fill so that it overrides the library's values.
  zero_undetermined_targets();
}

void zero_undetermined_targets() {
  GESystem& sys = ge_system();
  const int tpe = sys.NumETs + 1;
  for (int t = 1; t <= sys.NumTraits; ++t) {
    const brlib::Trait& trait = sys.Traits(t);
    for (int j = 1; j <= trait.NumTraitGenes; ++j) {
      const int g = trait.TraitGenes(j);
      const int s = trait.GeneTraitSlot(j);
      const Gene& gene = sys.Genes(g);
      const bool random = any_et(sys.NumETs, [&](int e) { return gene.EffectType(s, e) != 0; });
      const bool plugin = any_et(sys.NumETs, [&](int e) { return gene.GenePlugin(s, e) != 0; });
      // A plug-in or random-effect gene clears the trait's values in every column, the TPE
      // included.
      if (random || plugin)
        for (int e = 1; e <= tpe; ++e) sys.BestValue(t, e) = sys.WorstValue(t, e) = 0.0f;
      // Only random-effect genes also lose their target and worst alleles.
      if (random)
        for (int e = 1; e <= tpe; ++e)
          for (int h = 1; h <= 2; ++h) sys.TargetGenotype(e, g, h) = sys.WorstGenotype(e, g, h) = 0;
    }
  }
}

std::vector<int> set_alleles_of_interest() {
  GESystem& sys = ge_system();
  const int tpe = sys.NumETs + 1;
  std::vector<int> not_first;
  for (int g = 1; g <= sys.NumGenes; ++g) {
    Gene& gene = sys.Genes(g);
    if (slot_made(gene)) {
      for (int e = 1; e <= sys.NumETs; ++e) {
        // The lower of the two target alleles is used, and 0 becomes 1: targets 3 and 2 give 2,
        // and targets 0 and 2 give 1.
        const std::int8_t a = std::min(sys.TargetGenotype(e, g, 1), sys.TargetGenotype(e, g, 2));
        for (int s = 1; s <= gene.NumGeneTraits; ++s) gene.ETAlleleOfInterest(s, e) = a < 1 ? std::int8_t(1) : a;
      }
    }
    const std::int8_t a = std::min(sys.TargetGenotype(tpe, g, 1), sys.TargetGenotype(tpe, g, 2));
    gene.AlleleOfInterest = a < 1 ? std::int8_t(1) : a;
    // not_first lists genes whose TPE allele of interest is 2 or more, in gene order.
    if (gene.AlleleOfInterest >= 2) not_first.push_back(g);
  }
  return not_first;
}

}  // namespace engine
