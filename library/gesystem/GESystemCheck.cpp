/*
 * Checks that the G-E system's tables are at least as long as its counts say and that every number
 * used to index one table from another lies in range, reporting each failure through library_error
 * with the caller's routine name. It walks the top-level tables first, then each gene's slot
 * tables, each trait's additive-gene lists, each network's genes and combinations, and each
 * plug-in's trait. Later checks read entries whose index an earlier check in the same walk has
 * just bounded.
 */
#include "GESystemCheck.h"

#include <cstdint>
#include <string>

#include "GESystem.h"
#include "GenotypeClass.h"
#include "LibraryError.h"

namespace brlib {

namespace {

struct Checker {
  std::string_view routine;
  const GESystem& ges;

  void require(bool holds, const std::string& what) const {
    if (!holds) library_error(routine, "G-E system: " + what);
  }
  void in_range(std::int64_t v, std::int64_t lo, std::int64_t hi, const std::string& what) const {
    require(v >= lo && v <= hi, what + " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                                    std::to_string(hi));
  }
  // A count of zero or less passes whatever the list holds; count 3 needs a made list starting at
  // 1 whose upper bound is at least 3.
  template <class T>
  void list(const Array1<T>& a, int count, const std::string& what) const {
    require(count <= 0 || (a.made() && a.lower() == 1 && a.upper() >= count), what + " shorter than its count");
  }
};

}  // namespace

void check_ge_system(std::string_view routine) {
  const GESystem& ges = ge_system();
  const Checker c{routine, ges};
  // Negative gene and environment-type counts act as zero; the trait count stays signed, so a
  // negative count passes the trait-table check and skips every trait check.
  const int num_genes = std::max(ges.NumGenes, 0);
  const int num_ets = std::max(ges.NumETs, 0);
  const int num_traits = ges.NumTraits;
  c.list(ges.Genes, num_genes, "the gene table");
  c.list(ges.ETs, num_ets, "the environment-type table");
  c.list(ges.Networks, ges.NumNetworks, "the network table");
  c.list(ges.Plugins, ges.NumPlugins, "the plug-in table");
  c.require(num_traits < 0 || (ges.Traits.made() && ges.Traits.lower() == 0 && ges.Traits.upper() >= num_traits),
            "the trait table shorter than its count");
  // With both lower bounds 1, an extent of n means indexes 1..n exist.
  const auto shaped2 = [&](const auto& a, int n1, int n2) {
    return a.made() && a.lower(1) == 1 && a.lower(2) == 1 && int(a.extent(1)) >= n1 && int(a.extent(2)) >= n2;
  };

  for (int g = 1; g <= num_genes; ++g) {
    const Gene& gene = ges.Genes(g);
    const std::string name = "gene " + std::to_string(g);
    // Bounding the allele count first keeps class_count below within its range.
    c.in_range(gene.NumAlleles, 1, kMaxAlleles, name + ": the number of alleles");
    const int slots = gene.NumGeneTraits;
    // A marker-only gene has no slot tables to check.
    if (slots < 1) continue;
    const int classes = class_count(gene.NumAlleles);
    c.list(gene.GeneTraits, slots, name + ": the slot traits");
    c.require(shaped2(gene.GeneNetwork, slots, num_ets) && shaped2(gene.GenePlugin, slots, num_ets) &&
                  shaped2(gene.ETAlleleOfInterest, slots, num_ets),
              name + ": slot tables smaller than its slots and environment types");
    const auto& values = gene.GenoValue;
    // With no environment types, the value table may be absent.
    c.require(num_ets == 0 || (values.made() && values.lower(1) == 1 && values.lower(2) == 1 && values.lower(3) == 1 &&
                               int(values.extent(1)) >= slots && int(values.extent(2)) >= num_ets &&
                               int(values.extent(3)) >= classes),
              name + ": value table smaller than its slots, environment types and classes");
    for (int s = 1; s <= slots; ++s) {
      // The range starts at 1, so no slot may name trait 0, the marker set.
      c.in_range(gene.GeneTraits(s), 1, num_traits, name + ", slot " + std::to_string(s) + ": the trait");
      // Plug-in numbers of the slots index nothing: a plug-in goes by its own trait.
      for (int e = 1; e <= num_ets; ++e)
        c.in_range(gene.GeneNetwork(s, e), 0, std::max(ges.NumNetworks, 0), name + ": the network");
    }
  }

  for (int t = 1; t <= num_traits; ++t) {
    const Trait& trait = ges.Traits(t);
    const std::string name = "trait " + std::to_string(t);
    // A trait without genes has no additive genes, whatever NumAdditiveGenes holds;
    // BRLIB_TARGETGENOTYPES reads the list the same way.
    const int additive = trait.NumTraitGenes > 0 ? trait.NumAdditiveGenes : 0;
    c.list(trait.AdditiveGenes, additive, name + ": the additive genes");
    c.list(trait.GeneTraitSlot, additive, name + ": the gene slots");
    for (int j = 1; j <= additive; ++j) {
      const int g = trait.AdditiveGenes(j);
      c.in_range(g, 1, num_genes, name + ": additive gene");
      // A gene with no slots gives the range 1..0, which no slot number meets.
      c.in_range(trait.GeneTraitSlot(j), 1, std::max<int>(ges.Genes(g).NumGeneTraits, 0),
                 name + ": the slot of gene " + std::to_string(g));
    }
  }

  for (int n = 1; n <= ges.NumNetworks; ++n) {
    const EpistaticNetwork& net = ges.Networks(n);
    const std::string name = "network " + std::to_string(n);
    c.list(net.NetGenes, net.NumNetGenes, name + ": the gene list");
    c.list(net.NetMultipliers, net.NumNetGenes, name + ": the multipliers");
    // The product is checked after each factor, so every combination index fits a 32-bit int.
    std::int64_t combinations = 1;
    for (int k = 1; k <= net.NumNetGenes; ++k) {
      c.in_range(net.NetGenes(k), 1, num_genes, name + ": gene");
      combinations *= class_count(ges.Genes(net.NetGenes(k)).NumAlleles);
      c.require(combinations <= INT32_MAX, name + ": more combinations than a 32-bit index holds");
    }
    // A network with genes must list exactly the full product, e.g. 18 for genes of 3 and 6
    // classes; a network without genes may list 0 or 1.
    c.in_range(net.NumCombinations, net.NumNetGenes > 0 ? combinations : 0, combinations, name + ": the number of combinations");
    c.list(net.NetValues, net.NumCombinations, name + ": the values");
    c.in_range(net.NetTrait, 1, num_traits, name + ": the trait");
  }

  // Plug-ins are checked only by their trait, since the slots' plug-in numbers are not checked.
  for (int p = 1; p <= ges.NumPlugins; ++p)
    c.in_range(ges.Plugins(p).PluginTrait, 1, num_traits, "plug-in model " + std::to_string(p) + ": the trait");
}

}  // namespace brlib
