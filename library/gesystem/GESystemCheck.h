#pragma once
// The rules every number of the G-E system that indexes one of its tables obeys. The file reader
// enforces them line by line as it reads; a caller that builds a system by hand (the engine,
// tests) is held to the same rules here, once, by the routines that index the whole system.

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace brlib {

// The chromosome table has one record for every number up to the highest that a gene names, so
// that number is held to the genes: a system's genes come in chromosome order and span at most
// as many chromosomes as there are genes, and may start on a high one (the chromosomes below
// then have no genes) with this much room to spare.
inline constexpr std::int64_t kSpareChromosomes = 100'000;

// The highest chromosome number a gene of a system of `num_genes` genes may lie on.
constexpr std::int64_t most_chromosomes(std::int64_t num_genes) {
  return std::max<std::int64_t>(num_genes, 0) + kSpareChromosomes;
}

// Ends the program through `routine` with the first rule the G-E system breaks.
void check_ge_system(std::string_view routine);

}  // namespace brlib
