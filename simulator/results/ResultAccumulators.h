#pragma once
// The result accumulators: over the whole simulation, per strategy and cycle, the sums and sums of
// squares of every recorded trait mean, AD value, mean marker score, allele frequency and Hamming
// distance, with the number of records added. Models and runs pool into the same elements.
// TALLIS_INITIALISERESULTS creates them, TALLIS_RECORDRESULTS adds into them, TALLIS_WRITEMEANS
// turns them into means and variances, TALLIS_CLOSEPELLAM releases them.
//
// Sums are held in double so that records with large means do not lose their spread to
// cancellation; the means and variances made from them are rounded to 32-bit reals once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Bounded.h"

namespace tallis {

// An accumulator indexed (strategy 1..S, cycle 0..C, a 0.. or 1.. inner index, e 0..E); the two
// inner dimensions are optional (extent 1 at index 0 when absent). Absent until made.
class Accumulator {
public:
  void make(int num_strategies, int num_cycles, int lo3, int hi3, int hi4) {
    lo3_ = lo3;
    n1_ = brlib::detail::extent(1, num_strategies);
    n2_ = brlib::detail::extent(0, num_cycles);
    n3_ = brlib::detail::extent(lo3, hi3);
    n4_ = brlib::detail::extent(0, hi4);
    v_.assign(n1_ * n2_ * n3_ * n4_, 0.0);
    made_ = true;
  }
  void release() {
    v_.clear();
    v_.shrink_to_fit();
    made_ = false;
  }
  bool made() const { return made_; }

  double& operator()(int s, int c, int k = 0, int e = 0) { return v_[index(s, c, k, e)]; }
  double operator()(int s, int c, int k = 0, int e = 0) const { return v_[index(s, c, k, e)]; }

  // The elements of one strategy and cycle, contiguous (what the conversion to means walks).
  double* run(int s, int c) {
    using brlib::detail::offset;
    return v_.data() + (offset(s, 1, n1_) * n2_ + offset(c, 0, n2_)) * n3_ * n4_;
  }
  std::size_t run_size() const { return n3_ * n4_; }

private:
  std::size_t index(int s, int c, int k, int e) const {
    using brlib::detail::offset;
    return ((offset(s, 1, n1_) * n2_ + offset(c, 0, n2_)) * n3_ + offset(k, lo3_, n3_)) * n4_ +
           offset(e, 0, n4_);
  }

  std::vector<double> v_;
  std::size_t n1_ = 0, n2_ = 0, n3_ = 0, n4_ = 0;
  int lo3_ = 0;
  bool made_ = false;
};

struct ResultAccumulators {
  Accumulator FitnessSum, FitnessSumSq;      // (s, c, t = 1..NumTraits+NumCompositeTraits, e)
  Accumulator FitnessADSum, FitnessADSumSq;  // (s, c, t = 1..NumTraits, e)
  Accumulator MarkerScoreSum, MarkerScoreSumSq;  // (s, c), only when MarkerSwitch is 1
  Accumulator FrequencySum, FrequencySumSq;  // (s, c, allele column j = 1..NumAlleleColumns)
  Accumulator HammingSum, HammingSumSq;      // (s, c, t = 0..NumTraits, e), t = 0 all traits
  brlib::Array2<std::int32_t> ReplicateCount;  // (s, c)
  std::int32_t NumAlleleColumns = 0;
};

// The process's accumulators.
ResultAccumulators& result_accumulators();

// Number of allele columns of the G-E system: over the genes, their alleles but the last.
std::int32_t num_allele_columns();

// The bytes that make_result_accumulators would allocate, formed in 64 bits (the largest value
// when they pass it).
std::uint64_t result_accumulator_bytes();

// Creates every accumulator, zeroed, from the strategy set and the G-E system as they stand
// (each one released first, so a second call starts afresh).
void make_result_accumulators();
// Releases every accumulator that is made.
void release_result_accumulators();

}  // namespace tallis
