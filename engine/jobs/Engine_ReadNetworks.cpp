#include "Engine_ReadNetworks.h"

#include <algorithm>
#include <cstdint>

#include "Engine_Log.h"
#include "Engine_ReadSupport.h"
#include "GESystem.h"
#include "GenotypeClass.h"

namespace engine {

namespace {

using SlotTable = brlib::Array2<std::int32_t> brlib::Gene::*;

// The slot table of a gene, or nullptr for a gene without trait slots.
const brlib::Array2<std::int32_t>* slots_of(const brlib::Gene& gene, SlotTable table) {
  const auto& t = gene.*table;
  return gene.NumGeneTraits >= 1 && t.made() ? &t : nullptr;
}

// The largest number that a gene's slots name in the table (0 when none).
int highest_named(SlotTable table) {
  const brlib::GESystem& sys = brlib::ge_system();
  int highest = 0;
  for (int g = 1; g <= sys.NumGenes; ++g)
    if (const auto* t = slots_of(sys.Genes(g), table))
      for (std::size_t k = 0; k < t->size(); ++k) highest = std::max(highest, int(t->data()[k]));
  return highest;
}

bool names(const brlib::Gene& gene, SlotTable table, int n) {
  const auto* t = slots_of(gene, table);
  return t && std::find(t->data(), t->data() + t->size(), n) != t->data() + t->size();
}

// What a network or plug-in takes from the genes that name it in the slot table.
struct Members {
  std::int32_t* num_genes;
  brlib::Array1<std::int32_t>* genes;
  std::int32_t* num_ets;
  brlib::Array1<std::int32_t>* ets;
  std::int32_t* trait;
};

// Its genes in gene order; from the first of them, its environment types and its trait.
void derive_members(SlotTable table, int n, const Members& out) {
  const brlib::GESystem& sys = brlib::ge_system();
  int count = 0;
  for (int g = 1; g <= sys.NumGenes; ++g) count += names(sys.Genes(g), table, n) ? 1 : 0;
  *out.num_genes = count;
  out.genes->make(1, count, 0);
  int k = 0;
  for (int g = 1; g <= sys.NumGenes; ++g) {
    const brlib::Gene& gene = sys.Genes(g);
    if (!names(gene, table, n)) continue;
    (*out.genes)(++k) = g;
    if (k > 1) continue;
    const auto& t = gene.*table;
    *out.num_ets = int(std::count(t.data(), t.data() + t.size(), n));
    // Entries beyond the listed environment types (one type named in two slots) stay 0.
    out.ets->make(1, *out.num_ets, 0);
    int listed = 0;
    for (int e = 1; e <= sys.NumETs; ++e) {
      bool named_here = false;
      for (int s = 1; s <= gene.NumGeneTraits; ++s) {
        if (t(s, e) != n) continue;
        named_here = true;
        *out.trait = gene.GeneTraits(s);
      }
      if (named_here) (*out.ets)(++listed) = e;
    }
  }
}

// Genotype combinations of network n: the product of its genes' class counts, formed in 64
// bits and held just above the limit once it passes it.
long long network_combinations(int n) {
  const brlib::GESystem& sys = brlib::ge_system();
  long long combinations = 1;
  for (int g = 1; g <= sys.NumGenes; ++g) {
    const brlib::Gene& gene = sys.Genes(g);
    if (!names(gene, &brlib::Gene::GeneNetwork, n)) continue;
    const int classes = gene.NumAlleles < 1 ? 0 : brlib::class_count(gene.NumAlleles);
    combinations = std::min(combinations * classes, kMaxNetworkCombinations + 1);
  }
  return combinations;
}

}  // namespace

void ENGINE_READNETWORKS(JobStatus& status) {
  brlib::GESystem& sys = brlib::ge_system();
  sys.NumNetworks = highest_named(&brlib::Gene::GeneNetwork);
  sys.Networks.make(1, sys.NumNetworks);
  if (sys.NumNetworks == 0) return;
  ENGINE_LOG(0);
  ENGINE_LOG(16);
  for (int n = 1; n <= sys.NumNetworks; ++n) {
    brlib::EpistaticNetwork& net = sys.Networks(n);
    skip_comments();
    ENGINE_LOG(5, n);
    // Every network's values are enumerated by the target genotypes: a larger one fails here,
    // before its tables are made.
    const long long combinations = network_combinations(n);
    if (combinations > kMaxNetworkCombinations) {
      fail_job(status, 134, n);
      return;
    }
    derive_members(&brlib::Gene::GeneNetwork, n,
                   {&net.NumNetGenes, &net.NetGenes, &net.NumNetETs, &net.NetETs, &net.NetTrait});
    net.NumCombinations = std::int32_t(combinations);
    net.NetValues.make(1, net.NumCombinations, 0.0f);

    if (!read_number_record(status, 133, n)) return;
    if (!read_name_if(sys.NetworkNamesDefined, status, 133, n, net.NetName, brlib::kNameLength)) return;
    if (!read_free(status, 133, n, net.NetFitnessType)) return;
    if (net.NetFitnessType == 0 && !read_free(status, 134, n, net.NetValues)) return;
  }
}

void ENGINE_READPLUGINS(JobStatus& status) {
  brlib::GESystem& sys = brlib::ge_system();
  sys.NumPlugins = highest_named(&brlib::Gene::GenePlugin);
  sys.Plugins.make(1, sys.NumPlugins);
  if (sys.NumPlugins == 0) return;
  ENGINE_LOG(0);
  ENGINE_LOG(32);
  for (int p = 1; p <= sys.NumPlugins; ++p) {
    brlib::PluginModel& plugin = sys.Plugins(p);
    skip_comments();
    ENGINE_LOG(5, p);
    derive_members(&brlib::Gene::GenePlugin, p,
                   {&plugin.NumPluginGenes, &plugin.PluginGenes, &plugin.NumPluginETs, &plugin.PluginETs,
                    &plugin.PluginTrait});
    if (!read_number_record(status, 113, p)) return;
    if (!read_name_if(sys.PluginNamesDefined, status, 113, p, plugin.PluginName, brlib::kNameLength)) return;
    if (!read_free(status, 113, p, rt::text(plugin.PluginFile, brlib::kNameLength))) return;
    if (!read_free(status, 113, p, plugin.PluginType)) return;
    if (!read_free(status, 113, p, plugin.PluginActive)) return;
  }
}

}  // namespace engine
