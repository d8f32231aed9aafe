#pragma once
// Genotypic values of the crop-growth lookup plug-in's output trait.

#include "Bounded.h"

namespace brlib {

struct Population;
struct PopulationValues;

// Sets output(i, s) of every individual i and environment slot s of the population to the
// lookup table's value for the input classes of i in slot s (environment type from values'
// EnvSlotET). Every element is assigned, none accumulated.
void BRLIBP_CGLOOKUPGENOTYPEVALUES(const Population& population, Array2<float>& output,
                                   const PopulationValues& values);

}  // namespace brlib
