#pragma once
// Checks shared by the genotype-value operations (per environment type and in the TPE): the
// value record and the population must cover what the loops touch, so that an input breaking
// the G-E system's invariants ends the program with a message instead of reading or writing
// outside a table.

#include <cstdint>
#include <string>
#include <vector>

#include "GESystem.h"
#include "GenotypeClass.h"
#include "Population.h"
#include "LibraryError.h"

namespace brlib::genotype_values_support {


// The trait record of trait number t (0..NumTraits).
inline const Trait& trait_at(const char* routine, const GESystem& ges, int t) {
  if (!ges.Traits.made() || t < ges.Traits.lower() || t > ges.Traits.upper())
    library_error(routine, "trait " + std::to_string(t) + " not in the G-E system");
  return ges.Traits(t);
}

// The population has genotypes for individuals 1..num_individuals.
inline void check_genotypes(const char* routine, const Population& pop, int num_individuals) {
  if (num_individuals > 0 && (!pop.Genotype.made() || pop.Genotype.pop_size() < num_individuals))
    library_error(routine, "population genotypes missing");
}

// Gene g is a gene of the G-E system and of the population's genotypes.
inline const Gene& gene_at(const char* routine, const GESystem& ges, const Population& pop, int g) {
  if (!ges.Genes.made() || g < 1 || g > ges.Genes.upper() || g > pop.Genotype.num_genes())
    library_error(routine, "gene " + std::to_string(g) + " not in the G-E system or the population");
  return ges.Genes(g);
}

// GValue covers (1..num_individuals, column, 1..num_slots).
inline void check_gvalue(const char* routine, const PopulationValues& values, int num_individuals,
                         int column, int num_slots) {
  if (num_individuals < 1 || num_slots < 1) return;
  const auto& gv = values.GValue;
  if (!gv.made() || gv.lower(1) != 1 || gv.lower(2) != 1 || gv.lower(3) != 1 ||
      gv.upper(1) < num_individuals || column < 1 || gv.upper(2) < column || gv.upper(3) < num_slots)
    library_error(routine, "value record smaller than the population");
}

// EnvSlotET covers (1..num_individuals, 1..num_slots).
inline void check_slots(const char* routine, const PopulationValues& values, int num_individuals,
                        int num_slots) {
  if (num_individuals < 1 || num_slots < 1) return;
  const auto& et = values.EnvSlotET;
  if (!et.made() || et.lower(1) != 1 || et.lower(2) != 1 || et.upper(1) < num_individuals ||
      et.upper(2) < num_slots)
    library_error(routine, "environment slots missing");
}

// The population's genotypes and the value record cover individuals 1..num_individuals in value
// column `column` and slots 1..num_slots.
inline void check_population_values(const char* routine, const Population& pop, const PopulationValues& values,
                                    int num_individuals, int column, int num_slots) {
  check_genotypes(routine, pop, num_individuals);
  check_gvalue(routine, values, num_individuals, column, num_slots);
  check_slots(routine, values, num_individuals, num_slots);
}

[[noreturn]] inline void bad_allele(const char* routine, int individual, int gene) {
  library_error(routine, "allele out of range: individual " + std::to_string(individual) + ", gene " +
                    std::to_string(gene));
}

// Allele a is one of the n alleles of its gene.
inline bool allele_ok(int a, unsigned n) { return unsigned(a - 1) < n; }

// One gene of a network: position in a homologue run, allele count and multiplier.
struct NetworkTerm {
  int gene;
  unsigned alleles;
  std::int64_t multiplier;
};

// The network record of network number w.
inline const EpistaticNetwork& network_at(const char* routine, const GESystem& ges, int w) {
  if (!ges.Networks.made() || w < 1 || w > ges.Networks.upper())
    library_error(routine, "network " + std::to_string(w) + " not in the G-E system");
  return ges.Networks(w);
}

// The genes of network w, each checked against the G-E system and the population, into terms.
inline void collect_network_terms(const char* routine, const GESystem& ges, const Population& pop,
                                  const EpistaticNetwork& net, int w, std::vector<NetworkTerm>& terms) {
  const int m = net.NumNetGenes;
  if (m > 0 && (!net.NetGenes.made() || net.NetGenes.upper() < m || !net.NetMultipliers.made() ||
                net.NetMultipliers.upper() < m))
    library_error(routine, "gene list of network " + std::to_string(w) + " too short");
  terms.clear();
  for (int k = 1; k <= m; ++k) {
    const int g = net.NetGenes(k);
    const Gene& gene = gene_at(routine, ges, pop, g);
    terms.push_back({g - 1, unsigned(gene.NumAlleles < 0 ? 0 : gene.NumAlleles), net.NetMultipliers(k)});
  }
}

// 0-based combination index of individual `individual` (homologues h1, h2) in a network's table.
inline std::int64_t network_index(const char* routine, const std::vector<NetworkTerm>& terms,
                                  const std::int8_t* h1, const std::int8_t* h2, int individual) {
  std::int64_t index = 0;
  for (const NetworkTerm& term : terms) {
    const int a1 = h1[term.gene];
    const int a2 = h2[term.gene];
    if (!allele_ok(a1, term.alleles) || !allele_ok(a2, term.alleles)) bad_allele(routine, individual, term.gene + 1);
    index += std::int64_t(genotype_class(a1, a2, int(term.alleles)) - 1) * term.multiplier;
  }
  return index;
}

}  // namespace brlib::genotype_values_support
