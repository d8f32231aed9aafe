#pragma once
// The three populations that the simulation of one model keeps, and the steps that fill them:
// the crossing block re-read at every run start, the random mating that turns it into the
// random-mated population, and the crossing-block update after each breeding cycle.

#include "Population.h"

namespace tallis {

struct SimulationPopulations {
  brlib::Population CrossingBlock;
  brlib::Population SelectedLines;
  brlib::Population RandomMated;
};

// Target := source (size, genotypes and parent numbers), the target's arrays made anew.
void copy_population(const brlib::Population& source, brlib::Population& target);

// Re-reads the crossing block from the crossing-block population file, then mates it at random.
void start_run(SimulationPopulations& p);

// Random-mated population := NumRandomMating rounds of random mating from the crossing block
// (an exact copy of it with no round).
void random_mating(SimulationPopulations& p);

// Renews the crossing block from the selected lines by the CrossingBlockUpdate rule and
// releases the selected lines.
void update_crossing_block(SimulationPopulations& p);

}  // namespace tallis
