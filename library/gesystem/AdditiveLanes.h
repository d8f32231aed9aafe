#pragma once
// Two-allele additive genes summed for 16 individuals at a time in vector lanes: each lane adds
// its individual's class values gene by gene in the genes' order, so every sum rounds exactly as
// it does one individual at a time. Shared by the genotype values per environment type and in
// the TPE; the AVX2 kernels run where the processor's stream path is a vector one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Population.h"

namespace brlib::additive_lanes {

inline constexpr int kGroup = 16;

// The genes of one sum in summing order, the passes that read them from the homologues, and one
// table of class values per table number.
class GeneSet {
public:
  // Genes at 0-based positions `genes` of a homologue run; num_tables tables, all values 0.
  void assign(const std::vector<int>& genes, int num_tables);
  // The three class values (both alleles 1, one of each, both 2) of the e-th gene in table t.
  void set_values(int t, std::size_t e, const float* three);

  // Genes per pass over a group: its classes stay in the nearer caches.
  static constexpr std::size_t kGeneChunk = 1024;
  // The stretch of a homologue that a pass may read whole, finding each gene's classes at its
  // offset in it (most traits' genes lie close together, often in one run).
  static constexpr std::size_t kSpanLimit = 4 * kGeneChunk;

  // Terms start..start+m-1. A dense pass reads genes lo..lo+width-1 of the homologues; a sparse
  // one (genes spread wider) reads its m genes one by one (width m).
  struct Pass {
    std::size_t start, m;
    bool dense;
    std::size_t lo, width;
  };

  const std::vector<int>& genes() const { return genes_; }
  const std::vector<Pass>& passes() const { return passes_; }
  const std::uint16_t* offsets(const Pass& pass) const { return offset_.data() + pass.start; }
  // Table t from gene `start` on: the three values and a pad of 0 for each gene.
  const float* table(int t, std::size_t start) const { return table_.data() + std::size_t(t) * per_table_ + 4 * start; }

private:
  std::vector<int> genes_;
  std::vector<Pass> passes_;
  std::vector<std::uint16_t> offset_;  // of each gene's classes within its pass's width
  std::vector<float> table_;
  std::size_t per_table_ = 0;
};

// For the individuals member[0..kGroup-1] of the population, which holds every gene of the set:
// adds to sums[s * kGroup + b] the values of individual member[b]'s genes in table
// table_of[s * kGroup + b], for each slot s < num_slots. False (the sums then partly added)
// when an allele of a gene of the set is not 1 or 2. Keeps its scratch between calls: not
// re-entrant.
bool add_group(const Population& population, const int (&member)[kGroup], const GeneSet& genes, int num_slots,
               const int* table_of, float* sums);

}  // namespace brlib::additive_lanes
