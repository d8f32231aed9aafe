#include "Brlibm_GenotypeValuesTPE.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AdditiveLanes.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "GenotypeValueSupport.h"
#include "Population.h"

namespace brlib {

namespace {

using namespace genotype_values_support;

constexpr const char* kRoutine = "Brlib_GenotypeValuesTPE";

// One additive-gene entity: position in a homologue run, allele count and its TPE table.
struct GeneEntityTerm {
  int gene;
  unsigned alleles;
  const float* values;
};

// A trait's additive-gene entities as the G-E system stands, checked once and kept until the
// system changes (the entity lists are made again with it).
struct TraitEntities {
  std::optional<std::uint64_t> revision;
  const TPEEntity* entity_table = nullptr;
  int num_entities = 0;

  std::vector<GeneEntityTerm> terms;
  int highest_gene = 0;  // 1-based; every population evaluated must hold it
  bool two_alleles = false;
  additive_lanes::GeneSet lanes;  // two-allele genes: the one TPE table
};

const TraitEntities& trait_entities(const GESystem& ges, const Trait& trait, int t) {
  static std::vector<TraitEntities> kept;  // by trait number
  if (kept.size() <= std::size_t(t)) kept.resize(std::size_t(t) + 1);
  TraitEntities& list = kept[std::size_t(t)];
  const int num_entities = listed(trait.TPEEntities, trait.NumTPEEntities);
  if (list.revision == ge_system_revision() && list.entity_table == trait.TPEEntities.data() &&
      list.num_entities == num_entities)
    return list;

  list.revision.reset();
  list.terms.clear();
  list.highest_gene = 0;
  for (int i = 1; i <= num_entities; ++i) {
    const TPEEntity& entity = trait.TPEEntities(i);
    if (entity.EntityKind == 2) continue;
    const int g = entity.EntityIndex;
    if (!ges.Genes.made() || g < 1 || g > ges.Genes.upper())
      library_error(kRoutine, "gene " + std::to_string(g) + " not in the G-E system or the population");
    const int n = ges.Genes(g).NumAlleles;
    if (n < 1 || !entity.TPEValues.made() || entity.TPEValues.upper() < class_count(n))
      library_error(kRoutine, "TPE table of gene " + std::to_string(g) + " too small");
    list.terms.push_back({g - 1, unsigned(n), entity.TPEValues.data()});
    list.highest_gene = std::max(list.highest_gene, g);
  }
  list.two_alleles = true;
  std::vector<int> positions;
  for (const GeneEntityTerm& term : list.terms) {
    list.two_alleles = list.two_alleles && term.alleles == 2;
    positions.push_back(term.gene);
  }
  list.lanes.assign(list.two_alleles ? positions : std::vector<int>{}, 1);
  if (list.two_alleles)
    for (std::size_t e = 0; e < list.terms.size(); ++e) list.lanes.set_values(0, e, list.terms[e].values);
  list.entity_table = trait.TPEEntities.data();
  list.num_entities = num_entities;
  list.revision = ge_system_revision();
  return list;
}

// Individuals first..first+count-1 (count <= kGroup, a short group padded with its last
// individual) through the lanes into column q; false (nothing written) when an allele is not 1
// or 2.
bool entity_group(const Population& population, PopulationValues& work, int q, int first, int count,
                  const TraitEntities& list) {
  using additive_lanes::kGroup;
  int member[kGroup];
  float sums[kGroup];
  const int table_of[kGroup] = {};
  for (int b = 0; b < kGroup; ++b) {
    member[b] = first + std::min(b, count - 1);
    sums[b] = *work.GValue.run(member[b], q);
  }
  if (!additive_lanes::add_group(population, member, list.lanes, 1, table_of, sums)) return false;
  for (int b = 0; b < count; ++b) *work.GValue.run(first + b, q) = sums[b];
  return true;
}

std::vector<NetworkTerm>& network_terms() {
  static std::vector<NetworkTerm> v;
  return v;
}


// Individuals, value columns and the check that slot 1 of GValue covers them.
struct Shape {
  int pop_size;
  int columns;
};

Shape shape(const Population& population, const PopulationValues& work) {
  const Shape sh{population.PopSize, work.NumValueTraits};
  if (sh.pop_size < 1 || sh.columns < 1) return sh;
  if (!work.ValueTraits.made() || work.ValueTraits.lower() != 1 || work.ValueTraits.upper() < sh.columns)
    library_error(kRoutine, "value traits missing");
  check_gvalue(kRoutine, work, sh.pop_size, sh.columns, 1);
  check_genotypes(kRoutine, population, sh.pop_size);
  return sh;
}

// GValue(j, q, 1) of individual j, column q.
inline float& slot1(PopulationValues& work, int j, int q) { return *work.GValue.run(j, q); }

}  // namespace

void BRLIB_GENOTYPEVALUESTPE(const Population& population, PopulationValues& work) {
  work.GValue.fill(0.0f);
  BRLIB_GENOTYPEVALUESTPE1(population, work);
  BRLIB_GENOTYPEVALUESTPE2(population, work);
}

void BRLIB_GENOTYPEVALUESTPE1(const Population& population, PopulationValues& work) {
  const GESystem& ges = ge_system();
  const int model = ges.AlleleModel;
  if (model != 0 && model != 1) return;
  const Shape sh = shape(population, work);
  if (sh.pop_size < 1) return;
  for (int q = 1; q <= sh.columns; ++q) {
    const int t = work.ValueTraits(q);
    const TraitEntities& list = trait_entities(ges, trait_at(kRoutine, ges, t), t);
    if (list.terms.empty()) continue;
    if (list.highest_gene > population.Genotype.num_genes())
      for (const GeneEntityTerm& term : list.terms) gene_at(kRoutine, ges, population, term.gene + 1);
    // Groups of two-allele genes through the lanes; a group with another allele goes one by one
    // with all after it, which also reports the fault where it lies.
    int first = 1;
    if (list.two_alleles)
      for (; first <= sh.pop_size; first += additive_lanes::kGroup)
        if (!entity_group(population, work, q, first, std::min(additive_lanes::kGroup, sh.pop_size - first + 1), list))
          break;
    for (int j = first; j <= sh.pop_size; ++j) {
      const std::int8_t* h1 = population.Genotype.homologue(j, 1).data();
      const std::int8_t* h2 = population.Genotype.homologue(j, 2).data();
      float v = slot1(work, j, q);
      for (const GeneEntityTerm& term : list.terms) {
        const int a1 = h1[term.gene];
        const int a2 = h2[term.gene];
        if (!allele_ok(a1, term.alleles) || !allele_ok(a2, term.alleles)) bad_allele(kRoutine, j, term.gene + 1);
        const int c = model == 0 ? genotype_class_two_alleles(a1, a2) : genotype_class(a1, a2, int(term.alleles));
        v += term.values[c - 1];
      }
      slot1(work, j, q) = v;
    }
  }
}

void BRLIB_GENOTYPEVALUESTPE2(const Population& population, PopulationValues& work) {
  const GESystem& ges = ge_system();
  if (ges.EpistasisSwitch != 1) return;
  const Shape sh = shape(population, work);
  if (sh.pop_size < 1 || sh.columns < 1) return;
  auto& terms = network_terms();
  // The tables were checked against the population by shape(): each individual's rows are
  // reached from the first ones by their strides, without a check per individual.
  const std::size_t genes = std::size_t(population.Genotype.num_genes());
  const auto genotypes = population.Genotype.individuals();
  for (int q = 1; q <= sh.columns; ++q) {
    const Trait& trait = trait_at(kRoutine, ges, work.ValueTraits(q));
    const auto gvalue = work.GValue.runs(q);  // slot 1 of column q
    const int num_entities = listed(trait.TPEEntities, trait.NumTPEEntities);
    for (int i = 1; i <= num_entities; ++i) {
      const TPEEntity& entity = trait.TPEEntities(i);
      if (entity.EntityKind == 1 || !entity.TPEValues.made()) continue;
      const int w = entity.EntityIndex;
      collect_network_terms(kRoutine, ges, population, network_at(kRoutine, ges, w), w, terms);
      const std::int64_t num_values = std::int64_t(entity.TPEValues.size());
      const float* values = entity.TPEValues.data();
      for (int j = 1; j <= sh.pop_size; ++j) {
        const std::int64_t index = network_index(kRoutine, terms, genotypes[j], genotypes[j] + genes, j);
        if (index < 0 || index >= num_values)
          library_error(kRoutine, "TPE table of network " + std::to_string(w) + " too short");
        *gvalue[j] += values[index];
      }
    }
  }
}

}  // namespace brlib
