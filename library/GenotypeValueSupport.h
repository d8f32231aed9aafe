#pragma once
// Checks shared by the genotype-value operations (per environment type and in the TPE): the
// value record and the population must cover what the loops touch, so that an input breaking
// the G-E system's invariants ends the program with a message instead of reading or writing
// outside a table.

#include <cstdint>
#include <string>

#include "GESystem.h"
#include "Population.h"
#include "runtime/Stop.h"

namespace brlib::genotype_values_support {

[[noreturn]] inline void fail(const char* routine, const std::string& what) {
  rt::stop(std::string("*** Error in ") + routine + " *** : " + what);
}

// The trait record of trait number t (0..NumTraits).
inline const Trait& trait_at(const char* routine, const GESystem& ges, int t) {
  if (!ges.Traits.made() || t < ges.Traits.lower() || t > ges.Traits.upper())
    fail(routine, "trait " + std::to_string(t) + " not in the G-E system");
  return ges.Traits(t);
}

// The population has genotypes for individuals 1..num_individuals.
inline void check_genotypes(const char* routine, const Population& pop, int num_individuals) {
  if (num_individuals > 0 && (!pop.Genotype.made() || pop.Genotype.pop_size() < num_individuals))
    fail(routine, "population genotypes missing");
}

// Gene g is a gene of the G-E system and of the population's genotypes.
inline const Gene& gene_at(const char* routine, const GESystem& ges, const Population& pop, int g) {
  if (!ges.Genes.made() || g < 1 || g > ges.Genes.upper() || g > pop.Genotype.num_genes())
    fail(routine, "gene " + std::to_string(g) + " not in the G-E system or the population");
  return ges.Genes(g);
}

// GValue covers (1..num_individuals, column, 1..num_slots).
inline void check_gvalue(const char* routine, const PopulationValues& values, int num_individuals,
                         int column, int num_slots) {
  if (num_individuals < 1 || num_slots < 1) return;
  const auto& gv = values.GValue;
  if (!gv.made() || gv.lower(1) != 1 || gv.lower(2) != 1 || gv.lower(3) != 1 ||
      gv.upper(1) < num_individuals || column < 1 || gv.upper(2) < column || gv.upper(3) < num_slots)
    fail(routine, "value record smaller than the population");
}

// EnvSlotET covers (1..num_individuals, 1..num_slots).
inline void check_slots(const char* routine, const PopulationValues& values, int num_individuals,
                        int num_slots) {
  if (num_individuals < 1 || num_slots < 1) return;
  const auto& et = values.EnvSlotET;
  if (!et.made() || et.lower(1) != 1 || et.lower(2) != 1 || et.upper(1) < num_individuals ||
      et.upper(2) < num_slots)
    fail(routine, "environment slots missing");
}

[[noreturn]] inline void bad_allele(const char* routine, int individual, int gene) {
  fail(routine, "allele out of range: individual " + std::to_string(individual) + ", gene " +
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

}  // namespace brlib::genotype_values_support
