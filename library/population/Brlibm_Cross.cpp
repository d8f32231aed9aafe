#include "Brlibm_Cross.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "Bounded.h"
#include "GESystem.h"
#include "LibraryError.h"
#include "Meiosis.h"
#include "Population.h"
#include "numerics/Errors.h"

namespace brlib {

namespace {

// The duties the caller must keep so that nothing is read or written outside the tables.
void check_progeny(const Population& progeny, int num_genes, const char* routine) {
  if (!progeny.Genotype.made() || !progeny.Parents.made())
    library_error(routine, "progeny not created");
  if (progeny.Genotype.num_genes() != num_genes)
    library_error(routine, "progeny made for another number of genes");
  if (progeny.Genotype.pop_size() < progeny.PopSize || int(progeny.Parents.extent(1)) < progeny.PopSize)
    library_error(routine, "progeny made for fewer individuals than its PopSize");
}

// Highest individual number of `parents` that may be named: within PopSize and within its table.
int parent_limit(const Population& parents, int num_genes, const char* routine) {
  if (!parents.Genotype.made()) library_error(routine, "parent population not created");
  if (parents.Genotype.num_genes() != num_genes)
    library_error(routine, "parent population made for another number of genes");
  return parents.PopSize < parents.Genotype.pop_size() ? parents.PopSize : parents.Genotype.pop_size();
}

void check_parent_column(const Population& progeny, int column, int limit, const char* routine) {
  for (int i = 1; i <= progeny.PopSize; ++i) {
    const int p = progeny.Parents(i, column);
    if (p < 1 || p > limit)
      library_error(routine, "parent " + std::to_string(p) + " of progeny " + std::to_string(i) +
                          " outside the parent population");
  }
}

void doubled_haploids(const Population& parents, Population& progeny) {
  const GESystem& ge = ge_system();
  const int num_genes = ge.NumGenes;
  check_progeny(progeny, num_genes, "Brlib_Cross");
  check_parent_column(progeny, 1, parent_limit(parents, num_genes, "Brlib_Cross"), "Brlib_Cross");

  const std::uint32_t* threshold = meiosis::thresholds(ge);
  const std::size_t n = std::size_t(num_genes);
  // Every gene of both homologues is written below (unless the progeny is its own parent).
  if (&parents != &progeny) progeny.Genotype.overwrite(progeny.PopSize);
  if (progeny.PopSize < 1) return;
  num::begin_call();  // as the gene vectors' draws did

  // Every parent number is within the parents (checked above), every progeny within its tables.
  const auto from = parents.Genotype.individuals();
  const auto to = progeny.Genotype.individuals();
  const auto parent = progeny.Parents.rows();
  for (int i = 1; i <= progeny.PopSize; ++i) {
    std::int8_t* out1 = to[i];
    meiosis::gamete(threshold, from[parent[i][0]], n, out1);
    if (n > 0) std::memcpy(out1 + n, out1, n);
  }
}

}  // namespace

void cross_two_parents(const Population& first, const Population& second, Population& progeny,
                       const char* routine) {
  const GESystem& ge = ge_system();
  const int num_genes = ge.NumGenes;
  check_progeny(progeny, num_genes, routine);
  check_parent_column(progeny, 1, parent_limit(first, num_genes, routine), routine);
  check_parent_column(progeny, 2, parent_limit(second, num_genes, routine), routine);

  const std::uint32_t* threshold = meiosis::thresholds(ge);
  const std::size_t n = std::size_t(num_genes);
  // Every gene of both homologues is written below (unless the progeny is its own parent).
  if (&first != &progeny && &second != &progeny) progeny.Genotype.overwrite(progeny.PopSize);
  if (progeny.PopSize < 1) return;
  num::begin_call();  // as the gene vectors' draws did

  // Every parent number is within its parents (checked above), every progeny within its tables.
  const auto mothers = first.Genotype.individuals();
  const auto fathers = second.Genotype.individuals();
  const auto to = progeny.Genotype.individuals();
  const auto parent = progeny.Parents.rows();
  for (int i = 1; i <= progeny.PopSize; ++i) {
    // Each gamete's vector is drawn whole, the first parent's before the second's.
    std::int8_t* out = to[i];
    meiosis::gamete(threshold, mothers[parent[i][0]], n, out);
    meiosis::gamete(threshold, fathers[parent[i][1]], n, out + n);
  }
}

void BRLIB_CROSS(const Population& parents, Population& progeny, int mode) {
  switch (static_cast<CrossMode>(mode)) {
    case CrossMode::TwoParent:
      cross_two_parents(parents, parents, progeny, "Brlib_Cross");
      return;
    case CrossMode::DoubledHaploid:
      doubled_haploids(parents, progeny);
      return;
  }
}

}  // namespace brlib
