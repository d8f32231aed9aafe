/*
 * Holds the process-wide result accumulators and sizes them from the strategy count, the cycle
 * count, the G-E system and the composite traits. result_accumulator_bytes predicts, in saturating
 * 64-bit arithmetic, what make_result_accumulators allocates, so the two layouts must change
 * together. make releases everything and then creates the accumulators afresh; release returns all
 * of them to the unmade state.
 */
#include "ResultAccumulators.h"

#include <algorithm>

#include "GESystem.h"
#include "StrategySet.h"
#include "runtime/Memory.h"

namespace tallis {

ResultAccumulators& result_accumulators() {
  // A function-local static: it is built on first use and shared by every caller for the rest of
  // the process.
  static ResultAccumulators accumulators;
  return accumulators;
}

std::int32_t num_allele_columns() {
  const brlib::GESystem& ges = brlib::ge_system();
  long long columns = 0;
  // Each gene adds its alleles minus one; for example, genes with 2, 3 and 4 alleles give 1+2+3 =
  // 6 columns. A total below 0 gives 0.
  for (int g = 1; g <= ges.NumGenes; ++g) columns += ges.Genes(g).NumAlleles - 1;
  return columns < 0 ? 0 : std::int32_t(columns);
}

std::uint64_t result_accumulator_bytes() {
  const brlib::GESystem& ges = brlib::ge_system();
  const auto count = [](long long n) { return std::uint64_t(std::max(n, 0LL)); };
  // The environments count NumETs + 1 because index 0 holds the TPE value.
  const std::uint64_t traits = count(ges.NumTraits), environments = count(ges.NumETs) + 1;
  // Sums and sums of squares per strategy and cycle, as make_result_accumulators lays them out.
  const std::uint64_t per_record =
      2 * ((traits + count(composite_traits().NumCompositeTraits)) * environments + traits * environments +
           (ges.MarkerSwitch == 1 ? 1 : 0) + count(num_allele_columns()) + (traits + 1) * environments);
  const std::uint64_t records =
      rt::saturating_product(count(pellam().NumStrategies), count(common_settings().NumCycles) + 1);
  return rt::saturating_product(records, per_record * sizeof(double) + sizeof(std::int32_t));
}

void make_result_accumulators() {
  const brlib::GESystem& ges = brlib::ge_system();
  const int strategies = pellam().NumStrategies;
  const int cycles = common_settings().NumCycles;
  const int traits = ges.NumTraits;
  const int ets = ges.NumETs;
  ResultAccumulators& a = result_accumulators();
  release_result_accumulators();

  a.FitnessSum.make(strategies, cycles, 1, traits + composite_traits().NumCompositeTraits, ets);
  a.FitnessSumSq.make(strategies, cycles, 1, traits + composite_traits().NumCompositeTraits, ets);
  a.FitnessADSum.make(strategies, cycles, 1, traits, ets);
  a.FitnessADSumSq.make(strategies, cycles, 1, traits, ets);
  if (ges.MarkerSwitch == 1) {
    // An inner range of 0..0 gives extents of 1, so there is one element per strategy and cycle.
    a.MarkerScoreSum.make(strategies, cycles, 0, 0, 0);
    a.MarkerScoreSumSq.make(strategies, cycles, 0, 0, 0);
  }
  a.NumAlleleColumns = num_allele_columns();
  a.FrequencySum.make(strategies, cycles, 1, a.NumAlleleColumns, 0);
  a.FrequencySumSq.make(strategies, cycles, 1, a.NumAlleleColumns, 0);
  a.HammingSum.make(strategies, cycles, 0, traits, ets);
  a.HammingSumSq.make(strategies, cycles, 0, traits, ets);
  // ReplicateCount counts records per strategy and cycle 0..C as integers.
  a.ReplicateCount.make(1, strategies, 0, cycles, 0);
}

void release_result_accumulators() {
  ResultAccumulators& a = result_accumulators();
  for (Accumulator* acc : {&a.FitnessSum, &a.FitnessSumSq, &a.FitnessADSum, &a.FitnessADSumSq, &a.MarkerScoreSum,
                           &a.MarkerScoreSumSq, &a.FrequencySum, &a.FrequencySumSq, &a.HammingSum, &a.HammingSumSq})
    acc->release();
  a.ReplicateCount.release();
  a.NumAlleleColumns = 0;
}

}  // namespace tallis
