/*
 * Turns the summed result accumulators into per-(strategy, cycle) means and variances, overwriting
 * them in place. It then appends a block of "Mean" rows and then a block of "StandardError" rows
 * to the fitness, frequency and Hamming result files. Each accumulator pair is converted just
 * before its rows are written, and both blocks read the same converted values. A second call on
 * the same accumulators would divide the stored means by n again. The "StandardError" shown is the
 * square root of that divisor-n variance.
 */
#include "Tallis_WriteMeans.h"

#include <cmath>
#include <string>

#include "GESystem.h"
#include "ResultAccumulators.h"
#include "ResultFields.h"
#include "StrategySet.h"
#include "TallisFiles.h"
#include "runtime/Format.h"

namespace tallis {
namespace {

// Sum becomes the mean and SumSq the variance (divisor n) of every strategy and cycle that has
// records, each rounded once to a 32-bit real.
void convert(Accumulator& sum, Accumulator& sum_sq) {
  const ResultAccumulators& a = result_accumulators();
  for (int s = 1; s <= pellam().NumStrategies; ++s) {
    for (int c = 0; c <= common_settings().NumCycles; ++c) {
      // Strategies and cycles with no records are skipped, which avoids a division by zero; their
      // elements keep their accumulated values.
      const std::int32_t n = a.ReplicateCount(s, c);
      if (n == 0) continue;
      // run(s, c) gives the block of run_size() elements for one strategy and cycle, so the sum
      // and its square share an index k.
      double* sums = sum.run(s, c);
      double* squares = sum_sq.run(s, c);
      for (std::size_t k = 0; k < sum.run_size(); ++k) {
        // The mean and variance are taken in double from the raw sums and rounded to float only
        // when stored. For example, the values 2 and 4 give sums 6 and 20, so the mean is 3 and
        // the variance is 20/2 − 9 = 1.
        const double mean = sums[k] / n;
        sums[k] = float(mean);
        // E[x²] − mean² can cancel to a tiny negative variance; shown() turns that into a standard
        // error of 0.
        squares[k] = float(squares[k] / n - mean * mean);
      }
    }
  }
}

// What a row shows of an element: the mean, or the standard error made from the variance.
enum class RowKind { Mean, StandardError };

// A Mean row returns the stored mean. A StandardError row returns the square root of the stored
// variance, or 0 when the variance is not above zero.
double shown(RowKind kind, const Accumulator& sum, const Accumulator& sum_sq, int s, int c, int k, int e) {
  if (kind == RowKind::Mean) return float(sum(s, c, k, e));
  const float variance = float(sum_sq(s, c, k, e));
  return variance > 0.0f ? std::sqrt(variance) : 0.0f;
}

// The label fills the Model and Run title columns, and the strategy and cycle numbers fill their
// own columns. For example, a Mean row starts "Mean", s, "Mean", c.
std::string means_row_start(RowKind kind, int s, int c) {
  const char* label = kind == RowKind::Mean ? "Mean" : "StandardError";
  return text_field(label) + integer_field(s) + text_field(label) + integer_field(c);
}

// Writes one row per strategy, cycle and environment e = 0..NumETs, with columns in the order of
// the fitness titles: traits, trait AD values, composites, then the marker score.
void write_fitness_rows(RowKind kind) {
  const brlib::GESystem& ges = brlib::ge_system();
  ResultAccumulators& a = result_accumulators();
  const int composites = composite_traits().NumCompositeTraits;
  for (int s = 1; s <= pellam().NumStrategies; ++s)
    for (int c = 0; c <= common_settings().NumCycles; ++c)
      for (int e = 0; e <= ges.NumETs; ++e) {
        std::string row = means_row_start(kind, s, c) + environment_label(e);
        for (int t = 1; t <= ges.NumTraits; ++t) row += real_field(shown(kind, a.FitnessSum, a.FitnessSumSq, s, c, t, e));
        for (int t = 1; t <= ges.NumTraits; ++t)
          row += real_field(shown(kind, a.FitnessADSum, a.FitnessADSumSq, s, c, t, e));
        // Composite k is stored in the fitness accumulator at element NumTraits + k, after the
        // traits.
        for (int k = 1; k <= composites; ++k)
          row += real_field(shown(kind, a.FitnessSum, a.FitnessSumSq, s, c, ges.NumTraits + k, e));
        // The marker score has one element (0, 0), so the same value repeats on every environment
        // row of a strategy and cycle.
        if (ges.MarkerSwitch == 1) row += real_field(shown(kind, a.MarkerScoreSum, a.MarkerScoreSumSq, s, c, 0, 0));
        result_file(ResultFile::Fitness).write_line(row);
      }
}

// Writes one row per strategy and cycle with no environment column, reading the allele columns at
// environment 0.
void write_frequency_rows(RowKind kind) {
  ResultAccumulators& a = result_accumulators();
  for (int s = 1; s <= pellam().NumStrategies; ++s)
    for (int c = 0; c <= common_settings().NumCycles; ++c) {
      std::string row = means_row_start(kind, s, c);
      for (int j = 1; j <= a.NumAlleleColumns; ++j)
        row += real_field(shown(kind, a.FrequencySum, a.FrequencySumSq, s, c, j, 0));
      result_file(ResultFile::Frequencies).write_line(row);
    }
}

void write_hamming_rows(RowKind kind) {
  const brlib::GESystem& ges = brlib::ge_system();
  ResultAccumulators& a = result_accumulators();
  for (int s = 1; s <= pellam().NumStrategies; ++s)
    for (int c = 0; c <= common_settings().NumCycles; ++c)
      for (int e = 0; e <= ges.NumETs; ++e) {
        std::string row = means_row_start(kind, s, c) + environment_label(e);
        // Element t = 0 is the "AllTraits" column, and the per-trait elements follow it.
        for (int t = 0; t <= ges.NumTraits; ++t) row += real_field(shown(kind, a.HammingSum, a.HammingSumSq, s, c, t, e));
        result_file(ResultFile::Hamming).write_line(row);
      }
}

}  // namespace

void TALLIS_WRITEMEANS() {
  ResultAccumulators& a = result_accumulators();

  convert(a.FitnessSum, a.FitnessSumSq);
  convert(a.FitnessADSum, a.FitnessADSumSq);
  // The marker pair is converted only under the same switch that writes its column at the end of
  // each fitness row.
  if (brlib::ge_system().MarkerSwitch == 1) convert(a.MarkerScoreSum, a.MarkerScoreSumSq);
  write_fitness_rows(RowKind::Mean);
  write_fitness_rows(RowKind::StandardError);

  convert(a.FrequencySum, a.FrequencySumSq);
  write_frequency_rows(RowKind::Mean);
  write_frequency_rows(RowKind::StandardError);

  convert(a.HammingSum, a.HammingSumSq);
  write_hamming_rows(RowKind::Mean);
  write_hamming_rows(RowKind::StandardError);
}

}  // namespace tallis
