#pragma once
// What a job derives from the G-E system it has read: the checks of its values taken together,
// the derived lists, chromosomes and switches, the random seed, the target-genotype tables and
// the alleles of interest. The job steps log and fail through the driver; these functions do
// the work on the process's G-E system and say what they found.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// One failed check: its message code and item.
struct CheckFailure {
  int code = 0;
  int item = 0;
  bool operator==(const CheckFailure&) const = default;
};

// Every check of the read system that fails, in the order they are run.
std::vector<CheckFailure> verify_ge_system();

// The marker set, the traits' gene, network and plug-in lists, the network multipliers and
// effect types, the chromosomes, the complexity switches and the number of models.
void finalise_ge_system();

// The time of day the clock seed is taken from: the process stream's own clock unless a test sets
// one.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};
using ClockSource = std::function<TimeOfDay()>;
// Sets the clock (an empty function restores the system clock).
void set_clock_source(ClockSource clock);

// With random models and no seed, seeds the process stream from the clock and keeps the seed
// in GESeed; otherwise nothing happens.
void fix_random_seed();

// Makes both target-genotype sets, lets the library fill them and zeroes what only a drawn
// model can fix.
void make_target_genotypes();

// Zeroes the values of traits with plug-in or random-effect genes and the target alleles of
// random-effect genes, in both sets.
void zero_undetermined_targets();

// Sets every gene's alleles of interest from the best targets; returns the genes whose allele
// of interest in the TPE is not 1.
std::vector<int> set_alleles_of_interest();

}  // namespace engine
