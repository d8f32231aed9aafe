#pragma once
// Small G-E systems built directly in code for the target-genotype, random-effect and plug-in
// tests: genes with trait slots (additive or in networks), marker loci, networks with the
// environment types they act in, plug-in records, and the four target tables made and zeroed
// as the engine leaves them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "Population.h"
#include "Text.h"

namespace modeltest {

using namespace brlib;

struct GeneLayout {
  int alleles = 2;
  std::vector<int> slots;             // trait of each slot; empty = marker locus only
  int marker_type = 0;
  std::vector<float> marker_values{};  // one per class when given
};

struct NetworkLayout {
  int trait = 1;
  std::vector<int> genes;
  std::vector<int> ets;               // environment types the network acts in
  int fitness_type = 0;
};

struct PluginLayout {
  int type = 101;
  int trait = 1;
  std::string file;
  int active = 1;
};

struct SystemLayout {
  std::vector<float> freq;            // ETFreq, one per environment type
  int num_traits = 1;
  std::vector<GeneLayout> genes;
  std::vector<NetworkLayout> networks;
  std::vector<PluginLayout> plugins;
};

// Releases the process's G-E system and makes one of genes with the given allele counts and
// nothing else.
inline void genes_only_system(std::initializer_list<int> alleles) {
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  GESystem& ges = ge_system();
  ges.NumGenes = int(alleles.size());
  ges.Genes.make(1, ges.NumGenes);
  int g = 1;
  for (int n : alleles) ges.Genes(g++).NumAlleles = std::int8_t(n);
  ges.Traits.make(0, 0);
}

// Slot of gene g (1-based) acting on trait t, 0 when none.
inline int slot_of(const SystemLayout& layout, int g, int t) {
  const auto& slots = layout.genes[std::size_t(g - 1)].slots;
  for (std::size_t k = 0; k < slots.size(); ++k)
    if (slots[k] == t) return int(k) + 1;
  return 0;
}

// Releases the process's G-E system and fills it from the layout. Network genes get their
// GeneNetwork entries in the network's environment types; every other slot is additive for its
// trait. All values start at 0.
inline void build_system(const SystemLayout& layout) {
  BRLIB_CLOSEDOWN(9);
  GESystem& ges = ge_system();
  const int num_ets = int(layout.freq.size());
  const int num_genes = int(layout.genes.size());
  const int num_networks = int(layout.networks.size());
  const int num_plugins = int(layout.plugins.size());
  const int num_traits = layout.num_traits;
  ges.AlleleModel = 1;
  ges.EpistasisSwitch = num_networks > 0 ? 1 : 0;
  ges.NumETs = num_ets;
  ges.NumGenes = num_genes;
  ges.NumTraits = num_traits;
  ges.NumNetworks = num_networks;
  ges.NumPlugins = num_plugins;

  ges.ETs.make(1, num_ets);
  for (int e = 1; e <= num_ets; ++e) ges.ETs(e).ETFreq = layout.freq[std::size_t(e - 1)];

  ges.Genes.make(1, num_genes);
  for (int g = 1; g <= num_genes; ++g) {
    const GeneLayout& gs = layout.genes[std::size_t(g - 1)];
    Gene& gene = ges.Genes(g);
    gene.NumAlleles = std::int8_t(gs.alleles);
    gene.MarkerType = gs.marker_type;
    if (!gs.marker_values.empty()) {
      gene.MarkerValue.make(1, int(gs.marker_values.size()));
      for (int c = 1; c <= int(gs.marker_values.size()); ++c) gene.MarkerValue(c) = gs.marker_values[std::size_t(c - 1)];
    }
    const int slots = int(gs.slots.size());
    gene.NumGeneTraits = slots;
    if (slots == 0) continue;
    gene.GeneTraits.make(1, slots);
    for (int k = 1; k <= slots; ++k) gene.GeneTraits(k) = gs.slots[std::size_t(k - 1)];
    gene.ETAlleleOfInterest.make(1, slots, 1, num_ets, std::int8_t(0));
    gene.EffectType.make(1, slots, 1, num_ets, 0);
    gene.GeneNetwork.make(1, slots, 1, num_ets, 0);
    gene.GenePlugin.make(1, slots, 1, num_ets, 0);
    gene.GenoValue.make(1, slots, 1, num_ets, 1, class_count(gs.alleles), 0.0f);
  }

  ges.Networks.make(1, num_networks);
  for (int w = 1; w <= num_networks; ++w) {
    const NetworkLayout& ns = layout.networks[std::size_t(w - 1)];
    EpistaticNetwork& net = ges.Networks(w);
    const int m = int(ns.genes.size());
    net.NetTrait = ns.trait;
    net.NetFitnessType = ns.fitness_type;
    net.NumNetGenes = m;
    net.NetGenes.make(1, m);
    net.NetMultipliers.make(1, m);
    int product = 1;
    for (int k = m; k >= 1; --k) {
      const int g = ns.genes[std::size_t(k - 1)];
      net.NetGenes(k) = g;
      net.NetMultipliers(k) = product;
      product *= class_count(layout.genes[std::size_t(g - 1)].alleles);
    }
    net.NumCombinations = product;
    net.NumNetETs = int(ns.ets.size());
    net.NetETs.make(1, net.NumNetETs);
    for (int x = 1; x <= net.NumNetETs; ++x) net.NetETs(x) = ns.ets[std::size_t(x - 1)];
    net.NetValues.make(1, product, 0.0f);
    for (int g : ns.genes) {
      const int slot = slot_of(layout, g, ns.trait);
      for (int e : ns.ets) ges.Genes(g).GeneNetwork(slot, e) = w;
    }
  }

  ges.Plugins.make(1, num_plugins);
  for (int p = 1; p <= num_plugins; ++p) {
    const PluginLayout& ps = layout.plugins[std::size_t(p - 1)];
    PluginModel& plugin = ges.Plugins(p);
    plugin.PluginType = ps.type;
    plugin.PluginTrait = ps.trait;
    plugin.PluginFile = fit(ps.file, kNameLength);
    plugin.PluginActive = ps.active;
  }

  // Traits: additive genes are the slots without a network; the gene list starts with them.
  ges.Traits.make(0, num_traits);
  for (int t = 1; t <= num_traits; ++t) {
    Trait& trait = ges.Traits(t);
    std::vector<int> additive_genes, additive_slots, nets, plugins;
    for (int g = 1; g <= num_genes; ++g) {
      const int slot = slot_of(layout, g, t);
      if (slot == 0) continue;
      bool networked = false;
      for (int e = 1; e <= num_ets; ++e) networked = networked || ges.Genes(g).GeneNetwork(slot, e) != 0;
      if (networked) continue;
      additive_genes.push_back(g);
      additive_slots.push_back(slot);
    }
    for (int w = 1; w <= num_networks; ++w)
      if (layout.networks[std::size_t(w - 1)].trait == t) nets.push_back(w);
    for (int p = 1; p <= num_plugins; ++p)
      if (layout.plugins[std::size_t(p - 1)].trait == t) plugins.push_back(p);
    trait.NumAdditiveGenes = int(additive_genes.size());
    trait.NumTraitNetworks = int(nets.size());
    trait.NumTraitPlugins = int(plugins.size());
    trait.NumTraitGenes = trait.NumAdditiveGenes;
    trait.TraitGenes.make(1, trait.NumTraitGenes);
    trait.GeneTraitSlot.make(1, trait.NumTraitGenes);
    trait.AdditiveGenes.make(1, trait.NumAdditiveGenes);
    for (int j = 1; j <= trait.NumAdditiveGenes; ++j) {
      trait.TraitGenes(j) = additive_genes[std::size_t(j - 1)];
      trait.GeneTraitSlot(j) = additive_slots[std::size_t(j - 1)];
      trait.AdditiveGenes(j) = additive_genes[std::size_t(j - 1)];
    }
    trait.TraitNetworks.make(1, trait.NumTraitNetworks);
    for (int n = 1; n <= trait.NumTraitNetworks; ++n) trait.TraitNetworks(n) = nets[std::size_t(n - 1)];
    trait.TraitPlugins.make(1, trait.NumTraitPlugins);
    for (int n = 1; n <= trait.NumTraitPlugins; ++n) trait.TraitPlugins(n) = plugins[std::size_t(n - 1)];
  }

  ges.TargetGenotype.make(1, num_ets + 1, 1, num_genes, 1, 2, std::int8_t(0));
  ges.WorstGenotype.make(1, num_ets + 1, 1, num_genes, 1, 2, std::int8_t(0));
  ges.BestValue.make(0, num_traits, 1, num_ets + 1, 0.0f);
  ges.WorstValue.make(0, num_traits, 1, num_ets + 1, 0.0f);
}

}  // namespace modeltest
