#pragma once
// Marker scores: per individual, the sum of the marker values of its genotype classes at the
// marker loci (trait 0) of the G-E system.

namespace brlib {

struct Population;

// Overwrites MarkerScore(1..PopSize) of the population; draws nothing.
void BRLIB_MARKERSCORES(Population& population);

}  // namespace brlib
