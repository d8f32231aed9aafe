#include "Brlibm_GenotypeValuesTPE.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

std::vector<GeneEntityTerm>& gene_terms() {
  static std::vector<GeneEntityTerm> v;
  return v;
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
  auto& terms = gene_terms();
  for (int q = 1; q <= sh.columns; ++q) {
    const Trait& trait = trait_at(kRoutine, ges, work.ValueTraits(q));
    terms.clear();
    const int num_entities = listed(trait.TPEEntities, trait.NumTPEEntities);
    for (int i = 1; i <= num_entities; ++i) {
      const TPEEntity& entity = trait.TPEEntities(i);
      if (entity.EntityKind == 2) continue;
      const Gene& gene = gene_at(kRoutine, ges, population, entity.EntityIndex);
      const int n = gene.NumAlleles;
      if (n < 1 || !entity.TPEValues.made() || entity.TPEValues.upper() < class_count(n))
        library_error(kRoutine, "TPE table of gene " + std::to_string(entity.EntityIndex) + " too small");
      terms.push_back({entity.EntityIndex - 1, unsigned(n), entity.TPEValues.data()});
    }
    if (terms.empty()) continue;
    for (int j = 1; j <= sh.pop_size; ++j) {
      const std::int8_t* h1 = population.Genotype.homologue(j, 1).data();
      const std::int8_t* h2 = population.Genotype.homologue(j, 2).data();
      float v = slot1(work, j, q);
      for (const GeneEntityTerm& term : terms) {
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
  if (sh.pop_size < 1) return;
  auto& terms = network_terms();
  for (int q = 1; q <= sh.columns; ++q) {
    const Trait& trait = trait_at(kRoutine, ges, work.ValueTraits(q));
    const int num_entities = listed(trait.TPEEntities, trait.NumTPEEntities);
    for (int i = 1; i <= num_entities; ++i) {
      const TPEEntity& entity = trait.TPEEntities(i);
      if (entity.EntityKind == 1 || !entity.TPEValues.made()) continue;
      const int w = entity.EntityIndex;
      collect_network_terms(kRoutine, ges, population, network_at(kRoutine, ges, w), w, terms);
      const std::int64_t num_values = std::int64_t(entity.TPEValues.size());
      const float* values = entity.TPEValues.data();
      for (int j = 1; j <= sh.pop_size; ++j) {
        const std::int64_t index = network_index(kRoutine, terms, population.Genotype.homologue(j, 1).data(),
                                                 population.Genotype.homologue(j, 2).data(), j);
        if (index < 0 || index >= num_values)
          library_error(kRoutine, "TPE table of network " + std::to_string(w) + " too short");
        slot1(work, j, q) += values[index];
      }
    }
  }
}

}  // namespace brlib
