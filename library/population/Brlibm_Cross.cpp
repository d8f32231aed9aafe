#include "Brlibm_Cross.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "Bounded.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"
#include "LibraryError.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {


// The genes' recombination frequencies in one contiguous run, so that the gene loop does not
// stride through the gene records.
Array1<float> recombination_frequencies(const GESystem& ge) {
  Array1<float> rf;
  rf.make(1, ge.NumGenes);
  for (int g = 1; g <= ge.NumGenes; ++g) rf(g) = ge.Genes(g).RecombFreq;
  return rf;
}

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

// Both homologues of one individual: homologue 2 follows homologue 1 at a distance of NumGenes.
const std::int8_t* homologues(const Population& population, int individual) {
  return population.Genotype.homologue(individual, 1).data();
}

// One gamete over all genes: the phase flips at every gene whose draw u(g) lies below its
// recombination frequency (tested at gene 1 too, never reset), and the allele at gene g comes
// from homologue 1 + phase. `flips` is work space of n bytes.
//
// Eight genes at a time: the flips of a block are bytes 0/1 of one word; their running parity
// (prefix xor) turned into 0x00/0xFF bytes picks homologue 1 or 2 byte by byte.
void make_gamete(const float* u, const float* rf, std::uint8_t* flips, const std::int8_t* source,
                 std::size_t n, std::int8_t* out) {
  const std::int8_t* first = source;
  const std::int8_t* second = source + n;
  for (std::size_t g = 0; g < n; ++g) flips[g] = std::uint8_t(u[g] < rf[g]);

  std::size_t g = 0;
  // The phase entering the block as 0 or all ones: one xor per block carries it on.
  std::uint64_t entering = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; g + 8 <= n; g += 8) {
      std::uint64_t parity;
      std::memcpy(&parity, flips + g, 8);
      parity ^= parity << 8;
      parity ^= parity << 16;
      parity ^= parity << 32;
      const std::uint64_t take_second = (parity * 0xFFu) ^ entering;
      entering ^= std::uint64_t(0) - (parity >> 56);
      std::uint64_t a, b;
      std::memcpy(&a, first + g, 8);
      std::memcpy(&b, second + g, 8);
      const std::uint64_t alleles = a ^ ((a ^ b) & take_second);
      std::memcpy(out + g, &alleles, 8);
    }
  }
  std::size_t phase = std::size_t(entering & 1u);
  for (; g < n; ++g) {
    phase ^= flips[g];
    out[g] = phase ? second[g] : first[g];
  }
}

void doubled_haploids(const Population& parents, Population& progeny) {
  const GESystem& ge = ge_system();
  const int num_genes = ge.NumGenes;
  check_progeny(progeny, num_genes, "Brlib_Cross");
  check_parent_column(progeny, 1, parent_limit(parents, num_genes, "Brlib_Cross"), "Brlib_Cross");

  const Array1<float> rf = recombination_frequencies(ge);
  Array1<float> draws;
  draws.make(1, num_genes);
  Array1<std::uint8_t> flips;
  flips.make(1, num_genes);
  const std::size_t n = std::size_t(num_genes);

  for (int i = 1; i <= progeny.PopSize; ++i) {
    num::RNUN(num_genes, draws.data());
    std::int8_t* out1 = progeny.Genotype.homologue(i, 1).data();
    make_gamete(draws.data(), rf.data(), flips.data(), homologues(parents, progeny.Parents(i, 1)), n, out1);
    if (n > 0) std::memcpy(progeny.Genotype.homologue(i, 2).data(), out1, n);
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

  const Array1<float> rf = recombination_frequencies(ge);
  // Row 1 holds the draws of the first parent's gamete, row 2 those of the second's.
  Array2<float> draws;
  draws.make(1, 2, 1, num_genes);
  Array1<std::uint8_t> flips;
  flips.make(1, num_genes);
  const std::size_t n = std::size_t(num_genes);

  for (int i = 1; i <= progeny.PopSize; ++i) {
    // Each gamete's vector is drawn whole, the first parent's before the second's.
    num::RNUN(num_genes, draws.row(1));
    num::RNUN(num_genes, draws.row(2));
    make_gamete(draws.row(1), rf.data(), flips.data(), homologues(first, progeny.Parents(i, 1)), n,
                progeny.Genotype.homologue(i, 1).data());
    make_gamete(draws.row(2), rf.data(), flips.data(), homologues(second, progeny.Parents(i, 2)), n,
                progeny.Genotype.homologue(i, 2).data());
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
