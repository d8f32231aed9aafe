/*
 * Computes phenotypic values and their means for each value column and environment slot of a
 * population. BRLIB_PHENOTYPEVALUES runs the steps in a fixed order. Step 1 (mode 1 only) draws
 * one environment type. BRLIB_GENOTYPEVALUES then fills GValue, and step 2 adds drawn errors to
 * GValue to give PValue. Step 3 averages GValue and PValue over the individuals, so it must follow
 * step 2. Each step first checks the value part's shape, so each can also be called alone.
 */
#include "Brlibm_PhenotypeValues.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "Bounded.h"
#include "Brlibm_GenotypeValues.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"
#include "LibraryError.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

constexpr const char* kRoutine = "Brlib_PhenotypeValues";

// The codes of BRLIB_PHENOTYPEVALUES's mode argument; every code but 1 keeps the environments.
enum class PhenotypeMode : int {
  DrawEnvironment = 1,
  KeepEnvironment = 2,
};

// Columns of a trait's ErrorTable that enter the phenotype.
enum class ErrorKind : int {
  // Each value is a column number of ErrorTable. Its entries are variances, which error_deviations
  // turns into standard deviations by square root.
  WithinPlot = 1,
  AmongPlot = 2,
};



// The value part must be made with at least the shape its counts give, so that no step reads or
// writes outside it.
void check_value_part(const Population& population) {
  const PopulationValues& v = population.Values;
  const int n = population.PopSize;
  if (!v.EnvSlotET.made() || !v.ValueTraits.made() || !v.GValue.made() || !v.PValue.made() ||
      !v.MeanG.made() || !v.MeanP.made())
    library_error(kRoutine, "value part not created");
  // EnvSlotET must reach PopSize by slots, and GValue and PValue must reach PopSize by columns by
  // slots. ValueTraits must reach the columns, and the means columns by slots.
  const bool shaped = covers(v.EnvSlotET, n, v.NumEnvSlots) && covers(v.ValueTraits, v.NumValueTraits) &&
                      covers(v.GValue, n, v.NumValueTraits, v.NumEnvSlots) &&
                      covers(v.PValue, n, v.NumValueTraits, v.NumEnvSlots) &&
                      covers(v.MeanG, v.NumValueTraits, v.NumEnvSlots) && covers(v.MeanP, v.NumValueTraits, v.NumEnvSlots);
  if (!shaped) library_error(kRoutine, "value part made for other counts than the population's");
}

// Standard deviations sqrt(ErrorTable(e, kind)) of the trait of every value column in every
// environment type, after checking that every trait and environment type in use has an entry.
Array2<float> error_deviations(const Population& population, ErrorKind kind) {
  const GESystem& ge = ge_system();
  const PopulationValues& v = population.Values;
  Array2<float> sd;
  // Rows are value columns, not traits, so two columns naming the same trait get equal deviations.
  sd.make(1, v.NumValueTraits, 1, ge.NumETs);
  for (int k = 1; k <= v.NumValueTraits; ++k) {
    const int t = v.ValueTraits(k);
    if (t < 1 || t > ge.NumTraits)
      library_error(kRoutine, "value column " + std::to_string(k) + " names trait " + std::to_string(t));
    const Array2<float>& table = ge.Traits(t).ErrorTable;
    // kind indexes column 1 or 2 of the table and every environment type indexes a row, so both
    // extents are required. A variance of 4 gives a deviation of 2.
    if (!covers(table, ge.NumETs, 2))
      library_error(kRoutine, "trait " + std::to_string(t) + " has no error table");
    for (int e = 1; e <= ge.NumETs; ++e) sd(k, e) = std::sqrt(table(e, int(kind)));
  }
  return sd;
}

// Each EnvSlotET entry indexes the deviation tables' second dimension, so step 2 refuses any entry
// outside 1..NumETs before it draws.
void check_environments(const Population& population) {
  const int num_ets = ge_system().NumETs;
  const PopulationValues& v = population.Values;
  for (int i = 1; i <= population.PopSize; ++i)
    for (int s = 1; s <= v.NumEnvSlots; ++s) {
      const int e = v.EnvSlotET(i, s);
      if (e < 1 || e > num_ets)
        library_error(kRoutine, "individual " + std::to_string(i) + " slot " + std::to_string(s) +
               " has environment type " + std::to_string(e));
    }
}

}  // namespace

void BRLIB_PHENOTYPEVALUES(Population& population, int mode) {
  check_value_part(population);
  if (static_cast<PhenotypeMode>(mode) == PhenotypeMode::DrawEnvironment)
    BRLIB_PHENOTYPEVALUES1(population);
  BRLIB_GENOTYPEVALUES(population, population.Values);
  BRLIB_PHENOTYPEVALUES2(population);
  BRLIB_PHENOTYPEVALUES3(population);
}

void BRLIB_PHENOTYPEVALUES1(Population& population) {
  check_value_part(population);
  const GESystem& ge = ge_system();
  PopulationValues& v = population.Values;

  // One uniform draw serves the whole population. With NumETs 3 and ETFreq 0.5 and 0.3, u = 0.6
  // passes the boundary 0.5 but not 0.8, giving type 2. u = 0.9 passes both, giving type 3.
  float u = 0.0f;
  num::RNUN(1, &u);
  // The last environment type has no boundary: it takes what the others leave. A boundary equal
  // to u counts as passed.
  int et = 1;
  float cumulative = 0.0f;
  for (int j = 1; j <= ge.NumETs - 1; ++j) {
    cumulative = float(double(cumulative) + double(ge.ETs(j).ETFreq));
    if (cumulative <= u) ++et;
  }

  for (int i = 1; i <= population.PopSize; ++i)
    for (int s = 1; s <= v.NumEnvSlots; ++s) v.EnvSlotET(i, s) = et;
  for (int k = 1; k <= v.NumValueTraits; ++k) v.ValueTraits(k) = 1;
}

void BRLIB_PHENOTYPEVALUES2(Population& population) {
  check_value_part(population);
  PopulationValues& v = population.Values;
  const int n = population.PopSize;
  const int num_plots = v.NumPlots;
  const bool plots = num_plots != 0;

  // Among-plot errors use the environment type of slot 1 only, so plots allow a single slot.
  if (plots && v.NumEnvSlots != 1)
    library_error(kRoutine, "plots need exactly one environment slot, the population has " +
           std::to_string(v.NumEnvSlots));
  check_environments(population);
  const Array2<float> within_sd = error_deviations(population, ErrorKind::WithinPlot);

  // Among-plot error of every individual and column: consecutive individuals fill plot 1 first.
  Array2<float> plot_error;
  if (plots) {
    // The plot size is PopSize over NumPlots, rounded to the nearest integer. With 10 individuals
    // in 4 plots, lround(2.5) = 3 and (10 - 1) / 3 + 1 = 4 plots are needed, which fits. With 10
    // in 3 plots the size is 3, and needing 4 plots fails. With 1 individual in 3 plots the size
    // rounds to 0.
    const long plot_size = std::lround(double(n) / double(num_plots));
    if (plot_size < 1)
      library_error(kRoutine, "plot size 0: " + std::to_string(n) + " individuals in " + std::to_string(num_plots) + " plots");
    if (n > 0 && (n - 1) / plot_size + 1 > num_plots)
      library_error(kRoutine, std::to_string(n) + " individuals do not fit " + std::to_string(num_plots) +
             " plots of " + std::to_string(plot_size));
    const Array2<float> among_sd = error_deviations(population, ErrorKind::AmongPlot);
    Array1<float> d;
    d.make(1, num_plots);
    plot_error.make(1, n, 1, v.NumValueTraits);
    for (int k = 1; k <= v.NumValueTraits; ++k) {
      // There is one vector of NumPlots normal deviates per value column. Every individual of a
      // plot shares d(plot), scaled by the deviation of its own environment type.
      num::RNNOA(num_plots, d.data());
      for (int i = 1; i <= n; ++i) {
        // With a plot size of 3, individual 7 lands in plot 6 / 3 + 1 = 3.
        const int plot = int((i - 1) / plot_size) + 1;
        plot_error(i, k) = among_sd(k, v.EnvSlotET(i, 1)) * d(plot);
      }
    }
  }

  Array1<float> z;
  z.make(1, n);
  for (int k = 1; k <= v.NumValueTraits; ++k)
    for (int s = 1; s <= v.NumEnvSlots; ++s) {
      // All among-plot draws come first. Then one vector of n deviates is drawn per column and
      // slot, with columns in the outer loop. Reordering these loops changes which deviate each
      // value receives.
      num::RNNOA(n, z.data());
      for (int i = 1; i <= n; ++i) {
        const float w = within_sd(k, v.EnvSlotET(i, s)) * z(i);
        const float a = plots ? plot_error(i, k) : 0.0f;
        // The three parts are summed in double and rounded to float once.
        v.PValue(i, k, s) = float(double(w) + double(a) + double(v.GValue(i, k, s)));
      }
    }
}

void BRLIB_PHENOTYPEVALUES3(Population& population) {
  check_value_part(population);
  PopulationValues& v = population.Values;
  const int n = population.PopSize;
  // Sums run in double over individuals 1..PopSize and are rounded to float once, after division
  // by PopSize.
  for (int s = 1; s <= v.NumEnvSlots; ++s)
    for (int k = 1; k <= v.NumValueTraits; ++k) {
      double sum_g = 0.0;
      double sum_p = 0.0;
      for (int i = 1; i <= n; ++i) {
        sum_g += v.GValue(i, k, s);
        sum_p += v.PValue(i, k, s);
      }
      v.MeanG(k, s) = float(sum_g / n);
      v.MeanP(k, s) = float(sum_p / n);
    }
}

}  // namespace brlib
