#pragma once
// Small G-E systems and populations built directly in code for the genotype-value and TPE-value
// tests, and a simple generator of their own for random genotypes and values.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace gvtest {

using namespace brlib;

// 64-bit linear congruential generator: the tests' own stream, independent of the library's.
class Lcg {
public:
  explicit Lcg(std::uint64_t seed) : s_(seed) {}
  std::uint32_t next() {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return std::uint32_t(s_ >> 33);
  }
  int below(int n) { return int(next() % std::uint32_t(n)); }           // 0..n-1
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }      // lo..hi
  float value() { return float(int(next() % 20001) - 10000) / 997.0f; }  // about -10..10

private:
  std::uint64_t s_;
};

struct NetworkLayout {
  int trait = 1;               // NetTrait
  std::vector<int> genes;      // NetGenes
  std::vector<int> ets;        // NetETs
  bool in_trait_list = true;   // listed in TraitNetworks of its trait
};

struct SystemLayout {
  int allele_model = 1;
  int epistasis = 1;
  std::vector<float> et_freq;                          // one per environment type
  int num_traits = 1;
  std::vector<int> alleles;                            // per gene
  std::vector<std::vector<int>> slot_traits;           // per gene: trait of each slot
  std::vector<std::vector<std::pair<int, int>>> additive;  // per trait 1..: (gene, slot)
  std::vector<NetworkLayout> networks;
};

// Every element of a table, in storage order.
template <class A>
auto elements(A& table) {
  return std::span(table.data(), table.size());
}

inline int count_classes(int n) { return n * (n + 1) / 2; }

// Fills the process's G-E system from the layout; every value table starts at 0.
inline void build_system(const SystemLayout& layout) {
  BRLIB_CLOSEDOWN(9);
  GESystem& ges = ge_system();
  const int num_ets = int(layout.et_freq.size());
  const int num_genes = int(layout.alleles.size());
  const int num_networks = int(layout.networks.size());
  ges.AlleleModel = layout.allele_model;
  ges.EpistasisSwitch = layout.epistasis;
  ges.NumETs = num_ets;
  ges.NumGenes = num_genes;
  ges.NumTraits = layout.num_traits;
  ges.NumNetworks = num_networks;
  ges.ETs.make(1, num_ets);
  for (int e = 1; e <= num_ets; ++e) ges.ETs(e).ETFreq = layout.et_freq[std::size_t(e - 1)];

  ges.Genes.make(1, num_genes);
  for (int g = 1; g <= num_genes; ++g) {
    Gene& gene = ges.Genes(g);
    gene.NumAlleles = std::int8_t(layout.alleles[std::size_t(g - 1)]);
    const auto& traits = layout.slot_traits[std::size_t(g - 1)];
    const int slots = int(traits.size());
    gene.NumGeneTraits = slots;
    if (slots == 0) continue;
    gene.GeneTraits.make(1, slots);
    for (int k = 1; k <= slots; ++k) gene.GeneTraits(k) = traits[std::size_t(k - 1)];
    gene.ETAlleleOfInterest.make(1, slots, 1, num_ets, 1);
    gene.EffectType.make(1, slots, 1, num_ets, 0);
    gene.GeneNetwork.make(1, slots, 1, num_ets, 0);
    gene.GenePlugin.make(1, slots, 1, num_ets, 0);
    gene.GenoValue.make(1, slots, 1, num_ets, 1, count_classes(gene.NumAlleles), 0.0f);
  }

  ges.Networks.make(1, num_networks);
  for (int w = 1; w <= num_networks; ++w) {
    const NetworkLayout& ns = layout.networks[std::size_t(w - 1)];
    EpistaticNetwork& net = ges.Networks(w);
    const int m = int(ns.genes.size());
    net.NetTrait = ns.trait;
    net.NumNetGenes = m;
    net.NetGenes.make(1, m);
    net.NetMultipliers.make(1, m);
    int product = 1;
    for (int k = m; k >= 1; --k) {
      net.NetGenes(k) = ns.genes[std::size_t(k - 1)];
      net.NetMultipliers(k) = product;
      product *= count_classes(ges.Genes(net.NetGenes(k)).NumAlleles);
    }
    net.NumCombinations = product;
    net.NumNetETs = int(ns.ets.size());
    net.NetETs.make(1, net.NumNetETs);
    for (int x = 1; x <= net.NumNetETs; ++x) net.NetETs(x) = ns.ets[std::size_t(x - 1)];
    net.NetValues.make(1, product, 0.0f);
  }

  ges.Traits.make(0, layout.num_traits);
  for (int t = 1; t <= layout.num_traits; ++t) {
    Trait& trait = ges.Traits(t);
    const auto additive = std::size_t(t) < layout.additive.size() ? layout.additive[std::size_t(t)]
                                                                 : std::vector<std::pair<int, int>>{};
    std::vector<int> nets;
    for (int w = 1; w <= num_networks; ++w)
      if (layout.networks[std::size_t(w - 1)].trait == t && layout.networks[std::size_t(w - 1)].in_trait_list)
        nets.push_back(w);
    // Trait genes: the additive genes first, then the network genes not yet listed.
    std::vector<std::pair<int, int>> genes = additive;
    for (int w : nets)
      for (int g : layout.networks[std::size_t(w - 1)].genes) {
        bool seen = false;
        for (auto& p : genes) seen = seen || p.first == g;
        if (seen) continue;
        int slot = 1;
        const auto& traits = layout.slot_traits[std::size_t(g - 1)];
        for (std::size_t k = 0; k < traits.size(); ++k)
          if (traits[k] == t) slot = int(k) + 1;
        genes.emplace_back(g, slot);
      }
    trait.NumTraitGenes = int(genes.size());
    trait.NumAdditiveGenes = int(additive.size());
    trait.NumTraitNetworks = int(nets.size());
    if (genes.empty()) continue;
    trait.TraitGenes.make(1, trait.NumTraitGenes);
    trait.GeneTraitSlot.make(1, trait.NumTraitGenes);
    for (int i = 1; i <= trait.NumTraitGenes; ++i) {
      trait.TraitGenes(i) = genes[std::size_t(i - 1)].first;
      trait.GeneTraitSlot(i) = genes[std::size_t(i - 1)].second;
    }
    trait.AdditiveGenes.make(1, trait.NumAdditiveGenes);
    for (int e = 1; e <= trait.NumAdditiveGenes; ++e) trait.AdditiveGenes(e) = additive[std::size_t(e - 1)].first;
    trait.TraitNetworks.make(1, trait.NumTraitNetworks);
    for (int n = 1; n <= trait.NumTraitNetworks; ++n) trait.TraitNetworks(n) = nets[std::size_t(n - 1)];
    trait.TraitPlugins.make(1, 0);
  }

  ges.TargetGenotype.make(1, num_ets + 1, 1, num_genes, 1, 2, std::int8_t(1));
  ges.WorstGenotype.make(1, num_ets + 1, 1, num_genes, 1, 2, std::int8_t(1));
}

// Random values in every gene value table and network value table.
inline void fill_random_values(Lcg& rng) {
  GESystem& ges = ge_system();
  for (int g = 1; g <= ges.NumGenes; ++g)
    for (float& v : elements(ges.Genes(g).GenoValue)) v = rng.value();
  for (int w = 1; w <= ges.NumNetworks; ++w)
    for (float& v : ges.Networks(w).NetValues) v = rng.value();
}

// A population with random genotypes and a value part of `slots` slots for `traits`, with random
// environment types in the slots.
inline void make_population(Population& pop, int size, int slots, const std::vector<int>& traits, Lcg& rng) {
  const GESystem& ges = ge_system();
  pop = Population{};
  pop.PopSize = size;
  BRLIB_INITIALISE(1, pop);
  for (int i = 1; i <= size; ++i)
    for (int g = 1; g <= ges.NumGenes; ++g)
      for (int h = 1; h <= 2; ++h) pop.Genotype(i, g, h) = std::int8_t(rng.between(1, ges.Genes(g).NumAlleles));
  pop.Values.NumEnvSlots = slots;
  pop.Values.NumValueTraits = int(traits.size());
  BRLIB_INITIALISE(3, pop);
  for (int q = 1; q <= int(traits.size()); ++q) pop.Values.ValueTraits(q) = traits[std::size_t(q - 1)];
  for (int i = 1; i <= size; ++i)
    for (int s = 1; s <= slots; ++s) pop.Values.EnvSlotET(i, s) = rng.between(1, ges.NumETs);
}

// The genotype class by enumerating (1,1), (1,2), ..., (n,n) until the unordered pair is met.
inline int class_by_enumeration(int a1, int a2, int n) {
  const int lo = a1 < a2 ? a1 : a2, hi = a1 < a2 ? a2 : a1;
  int c = 0;
  for (int x = 1; x <= n; ++x)
    for (int y = x; y <= n; ++y) {
      ++c;
      if (x == lo && y == hi) return c;
    }
  return -1;
}

// Network combination index with the first gene most significant, from class counts alone.
inline int combination_by_radix(const Population& pop, int i, const std::vector<int>& genes) {
  const GESystem& ges = ge_system();
  int index = 0;
  for (int g : genes) {
    const int n = ges.Genes(g).NumAlleles;
    index = index * count_classes(n) + class_by_enumeration(pop.Genotype(i, g, 1), pop.Genotype(i, g, 2), n) - 1;
  }
  return index + 1;
}

// Long runs of two-allele genes, as the table path takes them: genes past one pass of the
// group, a trait over a run of consecutive genes, one over every third gene backwards and one
// whose genes jump from end to end of the genome (read one by one), both allele models.
inline SystemLayout long_two_allele_system(int model) {
  SystemLayout layout;
  layout.allele_model = model;
  layout.epistasis = 0;
  layout.et_freq = {0.3f, 0.3f, 0.4f};
  layout.num_traits = 3;
  const int genes = 4200;
  layout.alleles.assign(genes, 2);
  layout.slot_traits.assign(genes, {1, 2, 3});
  layout.additive.resize(4);
  for (int g = 1; g <= genes; ++g) layout.additive[1].emplace_back(g, 1);
  for (int g = genes; g >= 1; g -= 3) layout.additive[2].emplace_back(g, 2);
  for (int g = 1; g <= 700; ++g) {
    layout.additive[3].emplace_back(g, 3);
    layout.additive[3].emplace_back(genes + 1 - g, 3);
  }
  return layout;
}

// The portable path first, then the vector paths the processor has.
inline std::vector<num::StreamPath> available_paths() {
  std::vector<num::StreamPath> paths;
  for (auto p : {num::StreamPath::Portable, num::StreamPath::Avx2, num::StreamPath::Avx512})
    if (num::stream_path_available(p)) paths.push_back(p);
  return paths;
}

// Puts the stream path in force at its making back when it goes.
class StreamPathGuard {
public:
  StreamPathGuard() : saved_(num::stream_path()) {}
  ~StreamPathGuard() { num::set_stream_path(saved_); }
  StreamPathGuard(const StreamPathGuard&) = delete;
  StreamPathGuard& operator=(const StreamPathGuard&) = delete;

private:
  num::StreamPath saved_;
};

}  // namespace gvtest
