#include "Brlibm_GenotypeValues.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "AdditiveLanes.h"
#include "Bounded.h"
#include "Brlibmp_CGLookupGenotypeValues.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "GenotypeValueSupport.h"
#include "Population.h"

namespace brlib {

namespace {

using namespace genotype_values_support;
using additive_lanes::add_group;
using additive_lanes::GeneSet;
using additive_lanes::kGroup;

constexpr const char* kRoutine = "Brlib_GenotypeValues";
constexpr std::int32_t kCropGrowthLookup = 101;

// One additive gene of the trait: its value table for the trait slot, laid out (ET, class).
struct AdditiveTerm {
  const float* table;  // GenoValue(slot, 1, 1)
  int stride;          // classes per environment type in the table
  int gene;            // 0-based position in a homologue run
  unsigned alleles;    // NumAlleles
};

// A trait's additive genes as the G-E system stands, checked once and kept until the system
// changes, so that the many small families of a breeding cycle share them.
struct TraitGenes {
  // What the list was made from: a change of any of them makes it again.
  std::optional<std::uint64_t> revision;
  int num_ets = 0;
  int num_genes = 0;
  const Gene* gene_table = nullptr;
  const std::int32_t* gene_list = nullptr;

  std::vector<AdditiveTerm> terms;
  int highest_gene = 0;  // 1-based; every population evaluated must hold it
  bool two_alleles = false;
  GeneSet lanes;  // two-allele genes: one table per environment type
};

// Scratch kept between calls so that evaluating many small families allocates nothing; the
// operation is not re-entrant (the plug-in may call parts 1 and 2 only from inside part 3).
std::vector<float>& sum_scratch() {
  static std::vector<float> v;
  return v;
}
std::vector<int>& table_scratch() {
  static std::vector<int> v;
  return v;
}
std::vector<int>& class_scratch() {
  static std::vector<int> v;
  return v;
}
std::vector<NetworkTerm>& network_terms() {
  static std::vector<NetworkTerm> v;
  return v;
}
std::vector<std::uint8_t>& network_applies() {
  static std::vector<std::uint8_t> v;
  return v;
}

[[noreturn]] void bad_slot(int individual, int slot) {
  library_error(kRoutine, "environment type out of range: individual " + std::to_string(individual) +
                     ", slot " + std::to_string(slot));
}

void build_lanes(TraitGenes& genes) {
  std::vector<int> positions;
  for (const AdditiveTerm& term : genes.terms) positions.push_back(term.gene);
  genes.lanes.assign(positions, genes.num_ets);
  for (int et = 0; et < genes.num_ets; ++et)
    for (std::size_t e = 0; e < genes.terms.size(); ++e) {
      const AdditiveTerm& term = genes.terms[e];
      genes.lanes.set_values(et, e, term.table + std::size_t(et) * std::size_t(term.stride));
    }
}

// The additive genes of trait `trait` (record tr), made again only when the system changed.
const TraitGenes& trait_genes(const GESystem& ges, const Trait& tr, int trait) {
  static std::vector<TraitGenes> kept;  // by trait number
  if (kept.size() <= std::size_t(trait)) kept.resize(std::size_t(trait) + 1);
  TraitGenes& genes = kept[std::size_t(trait)];
  const int num_genes = tr.NumAdditiveGenes;
  const int num_ets = ges.NumETs;
  if (genes.revision == ge_system_revision() && genes.num_ets == num_ets && genes.num_genes == num_genes &&
      genes.gene_table == ges.Genes.data() && genes.gene_list == tr.AdditiveGenes.data())
    return genes;

  genes.revision.reset();
  if (!tr.AdditiveGenes.made() || tr.AdditiveGenes.upper() < num_genes || !tr.GeneTraitSlot.made() ||
      tr.GeneTraitSlot.upper() < num_genes)
    library_error(kRoutine, "gene list of trait " + std::to_string(trait) + " too short");
  genes.terms.clear();
  genes.highest_gene = 0;
  for (int e = 1; e <= num_genes; ++e) {
    const int g = tr.AdditiveGenes(e);
    const int k = tr.GeneTraitSlot(e);
    if (!ges.Genes.made() || g < 1 || g > ges.Genes.upper())
      library_error(kRoutine, "gene " + std::to_string(g) + " not in the G-E system or the population");
    const Gene& gene = ges.Genes(g);
    const int n = gene.NumAlleles;
    const auto& table = gene.GenoValue;
    if (n < 1 || !table.made() || k < 1 || k > table.upper(1) || table.upper(2) < num_ets ||
        table.upper(3) < class_count(n))
      library_error(kRoutine, "value table of gene " + std::to_string(g) + " too small");
    genes.terms.push_back({table.run(k, 1), int(table.extent(3)), g - 1, unsigned(n)});
    genes.highest_gene = std::max(genes.highest_gene, g);
  }
  genes.two_alleles = true;
  for (const AdditiveTerm& term : genes.terms) genes.two_alleles = genes.two_alleles && term.alleles == 2;
  genes.num_ets = num_ets;
  genes.num_genes = num_genes;
  genes.gene_table = ges.Genes.data();
  genes.gene_list = tr.AdditiveGenes.data();
  genes.lanes.assign({}, 0);
  if (genes.two_alleles) build_lanes(genes);
  genes.revision = ge_system_revision();
  return genes;
}

// Individuals first..first+count-1 (count <= kGroup) through the lanes, when all their alleles
// are 1 or 2 and all their slots name an environment type; false (nothing written) otherwise.
// A short group is padded with its last individual, whose extra sums are dropped.
bool additive_group(const Population& population, PopulationValues& values, int column, int first, int count,
                    const TraitGenes& genes, int num_slots) {
  int member[kGroup];
  for (int b = 0; b < kGroup; ++b) member[b] = first + std::min(b, count - 1);
  auto& sums = sum_scratch();
  auto& table_of = table_scratch();
  sums.resize(std::size_t(num_slots) * kGroup);
  table_of.resize(std::size_t(num_slots) * kGroup);
  for (int b = 0; b < kGroup; ++b) {
    const std::int32_t* slot_et = values.EnvSlotET.row(member[b]);
    const float* gvalue = values.GValue.run(member[b], column);
    for (int s = 0; s < num_slots; ++s) {
      if (unsigned(slot_et[s] - 1) >= unsigned(genes.num_ets)) return false;
      sums[std::size_t(s) * kGroup + std::size_t(b)] = gvalue[s];
      table_of[std::size_t(s) * kGroup + std::size_t(b)] = slot_et[s] - 1;
    }
  }
  if (!add_group(population, member, genes.lanes, num_slots, table_of.data(), sums.data())) return false;
  for (int b = 0; b < count; ++b) {
    float* gvalue = values.GValue.run(first + b, column);
    for (int s = 0; s < num_slots; ++s) gvalue[s] = sums[std::size_t(s) * kGroup + std::size_t(b)];
  }
  return true;
}

}  // namespace

void BRLIB_GENOTYPEVALUES(const Population& population, PopulationValues& values) {
  values.GValue.fill(0.0f);
  const GESystem& ges = ge_system();
  const int num_columns = values.NumValueTraits;
  if (num_columns < 1) return;
  if (!values.ValueTraits.made() || values.ValueTraits.lower() != 1 ||
      values.ValueTraits.upper() < num_columns)
    library_error(kRoutine, "value traits missing");
  for (int q = 1; q <= num_columns; ++q) {
    const int t = values.ValueTraits(q);
    const Trait& trait = trait_at(kRoutine, ges, t);
    if (trait.NumAdditiveGenes != 0) BRLIB_GENOTYPEVALUES1(population, values, t, q);
    if (trait.NumTraitNetworks != 0) BRLIB_GENOTYPEVALUES2(population, values, t, q);
    if (trait.NumTraitPlugins != 0) BRLIB_GENOTYPEVALUES3(population, values, t, q);
  }
}

void BRLIB_GENOTYPEVALUES1(const Population& population, PopulationValues& values, int trait, int column) {
  const GESystem& ges = ge_system();
  const int model = ges.AlleleModel;
  if (model != 0 && model != 1) return;
  const Trait& tr = trait_at(kRoutine, ges, trait);
  const int num_genes = tr.NumAdditiveGenes;
  const int pop_size = population.PopSize;
  const int num_slots = values.NumEnvSlots;
  const int num_ets = ges.NumETs;
  if (num_genes < 1 || pop_size < 1 || num_slots < 1) return;
  check_population_values(kRoutine, population, values, pop_size, column, num_slots);
  const TraitGenes& genes = trait_genes(ges, tr, trait);
  if (genes.highest_gene > population.Genotype.num_genes())
    for (const AdditiveTerm& term : genes.terms) gene_at(kRoutine, ges, population, term.gene + 1);
  const std::vector<AdditiveTerm>& terms = genes.terms;
  auto& cls = class_scratch();
  cls.resize(std::size_t(num_genes));

  // Two-allele genes go through one table per environment type, a group of individuals at a
  // time (the last group padded); a group with an allele or a slot out of range goes one by one
  // below with all after it, which also reports the fault where it lies.
  int first = 1;
  if (genes.two_alleles)
    for (; first <= pop_size; first += kGroup)
      if (!additive_group(population, values, column, first, std::min(kGroup, pop_size - first + 1), genes, num_slots))
        break;

  for (int i = first; i <= pop_size; ++i) {
    const std::int8_t* h1 = population.Genotype.homologue(i, 1).data();
    const std::int8_t* h2 = population.Genotype.homologue(i, 2).data();
    // Classes (0-based) of this individual, shared by all its slots.
    for (int e = 0; e < num_genes; ++e) {
      const AdditiveTerm& term = terms[std::size_t(e)];
      const int a1 = h1[term.gene];
      const int a2 = h2[term.gene];
      if (!allele_ok(a1, term.alleles) || !allele_ok(a2, term.alleles)) bad_allele(kRoutine, i, term.gene + 1);
      cls[std::size_t(e)] = model == 0 ? genotype_class_two_alleles(a1, a2) - 1
                                       : genotype_class(a1, a2, int(term.alleles)) - 1;
    }
    const std::int32_t* slot_et = values.EnvSlotET.row(i);
    float* gvalue = values.GValue.run(i, column);
    for (int s = 0; s < num_slots; ++s) {
      const int et = slot_et[s];
      if (unsigned(et - 1) >= unsigned(num_ets)) bad_slot(i, s + 1);
      float v = gvalue[s];
      for (int e = 0; e < num_genes; ++e) {
        const AdditiveTerm& term = terms[std::size_t(e)];
        v += term.table[std::size_t(et - 1) * std::size_t(term.stride) + std::size_t(cls[std::size_t(e)])];
      }
      gvalue[s] = v;
    }
  }
}

void BRLIB_GENOTYPEVALUES2(const Population& population, PopulationValues& values, int trait, int column) {
  const GESystem& ges = ge_system();
  const Trait& tr = trait_at(kRoutine, ges, trait);
  const int num_networks = tr.NumTraitNetworks;
  const int pop_size = population.PopSize;
  const int num_slots = values.NumEnvSlots;
  const int num_ets = ges.NumETs;
  if (num_networks < 1 || pop_size < 1 || num_slots < 1) return;
  check_population_values(kRoutine, population, values, pop_size, column, num_slots);
  if (!tr.TraitNetworks.made() || tr.TraitNetworks.upper() < num_networks)
    library_error(kRoutine, "network list of trait " + std::to_string(trait) + " too short");

  // The tables were checked against the population above: each individual's rows are reached
  // from the first ones by their strides, without a check per individual.
  const std::size_t genes = std::size_t(population.Genotype.num_genes());
  const auto genotypes = population.Genotype.individuals();
  const auto slot_ets = values.EnvSlotET.rows();
  const auto gvalues = values.GValue.runs(column);

  auto& applies = network_applies();
  auto& terms = network_terms();
  for (int nn = 1; nn <= num_networks; ++nn) {
    const int w = tr.TraitNetworks(nn);
    const EpistaticNetwork& net = network_at(kRoutine, ges, w);

    // The environment types in which this network acts.
    applies.assign(std::size_t(num_ets < 0 ? 1 : num_ets + 1), 0);
    bool acts = false;
    const int num_net_ets = listed(net.NetETs, net.NumNetETs);
    for (int x = 1; x <= num_net_ets; ++x) {
      const int et = net.NetETs(x);
      if (et >= 1 && et <= num_ets) applies[std::size_t(et)] = 1, acts = true;
    }
    if (!acts) continue;

    collect_network_terms(kRoutine, ges, population, net, w, terms);
    const std::int64_t num_values = net.NetValues.made() ? std::int64_t(net.NetValues.size()) : 0;
    const float* net_values = net.NetValues.data();

    for (int i = 1; i <= pop_size; ++i) {
      const std::int32_t* slot_et = slot_ets[i];
      float* gvalue = gvalues[i];
      std::int64_t index = -1;  // 0-based combination index, formed at the first slot that needs it
      for (int s = 0; s < num_slots; ++s) {
        const int et = slot_et[s];
        if (unsigned(et - 1) >= unsigned(num_ets)) bad_slot(i, s + 1);
        if (!applies[std::size_t(et)]) continue;
        if (index < 0) {
          index = network_index(kRoutine, terms, genotypes[i], genotypes[i] + genes, i);
          if (index < 0 || index >= num_values)
            library_error(kRoutine, "value table of network " + std::to_string(w) + " too short");
        }
        gvalue[s] += net_values[index];
      }
    }
  }
}

void BRLIB_GENOTYPEVALUES3(const Population& population, PopulationValues& values, int trait, int column) {
  const GESystem& ges = ge_system();
  const int pop_size = population.PopSize;
  const int num_slots = values.NumEnvSlots;
  if (pop_size < 1 || num_slots < 1 || !ges.Plugins.made()) return;
  check_gvalue(kRoutine, values, pop_size, column, num_slots);
  check_slots(kRoutine, values, pop_size, num_slots);  // the lookup plug-in reads every slot's type

  Array2<float> output;  // plug-in output per individual and slot, zeroed once per call
  output.make(1, pop_size, 1, num_slots, 0.0f);
  const int num_plugins = listed(ges.Plugins, ges.NumPlugins);
  for (int p = 1; p <= num_plugins; ++p) {
    const PluginModel& plugin = ges.Plugins(p);
    if (plugin.PluginTrait != trait || plugin.PluginActive == 0) continue;
    if (plugin.PluginType == kCropGrowthLookup) BRLIBP_CGLOOKUPGENOTYPEVALUES(population, output, values);
    for (int i = 1; i <= pop_size; ++i) {
      const float* out = output.row(i);
      float* gvalue = values.GValue.run(i, column);
      for (int s = 0; s < num_slots; ++s) gvalue[s] += out[s];
    }
  }
  output.release();
}

}  // namespace brlib
