#pragma once
// Population statistics: the levels in StatSwitch(1..6) select fitness, gene frequencies,
// fixation, Hamming distances, variances and frequency distributions, written into the
// statistics arrays that BRLIB_INITIALISE code 5 made for those levels. The genotypic values of
// all individuals are evaluated once per call (part 0) into the module's work record
// StatWorkValues and released at the end (part 7).

#include <cstdint>

namespace brlib {

struct Population;
struct PopulationValues;

// How part 0 filled StatWorkValues (the PerETValues indicator).
enum class WorkValueSlots : std::int32_t {
  TPE = 0,    // one slot: each individual's genotypic value in the TPE
  PerET = 1,  // NumETs slots: slot e holds the value in environment type e
};

// The six statistics, numbered as in StatSwitch.
enum class StatisticPart : int {
  Fitness = 1,
  GeneFrequencies = 2,
  Fixation = 3,
  Hamming = 4,
  Variances = 5,
  FrequencyDistributions = 6,
};

void BRLIB_CALCPOPSTATISTICS(Population& population);

// Genotypic values of all individuals into `work`; sets `indicator` (WorkValueSlots).
void BRLIB_CALCPOPSTATISTICS0(Population& population, PopulationValues& work, std::int32_t& indicator);
// The statistics at the level StatSwitch(k) holds; they read `work` and `indicator`.
void BRLIB_CALCPOPSTATISTICS1(Population& population, PopulationValues& work, std::int32_t& indicator);
void BRLIB_CALCPOPSTATISTICS2(Population& population, PopulationValues& work, std::int32_t& indicator);
void BRLIB_CALCPOPSTATISTICS3(Population& population, PopulationValues& work, std::int32_t& indicator);
void BRLIB_CALCPOPSTATISTICS4(Population& population, PopulationValues& work, std::int32_t& indicator);
void BRLIB_CALCPOPSTATISTICS5(Population& population, PopulationValues& work, std::int32_t& indicator);
void BRLIB_CALCPOPSTATISTICS6(Population& population, PopulationValues& work, std::int32_t& indicator);
// Releases the arrays of `work` (GValue, ValueTraits, EnvSlotET).
void BRLIB_CALCPOPSTATISTICS7(Population& population, PopulationValues& work, std::int32_t& indicator);

// Variance of each column j = 1..m of the n x m column-major table (column j holds n values),
// divisor n - 1; fewer than 2 values give 0.
void VARIANCE(int n, int m, const float* table, float* variances);

// The module data, for inspection: the work record (empty outside a call) and the indicator
// that the last part 0 set.
const PopulationValues& StatWorkValues();
std::int32_t PerETValues();

}  // namespace brlib
