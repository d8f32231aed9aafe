#pragma once
// Genotypic values in the TPE: the sum of the TPE values of a trait's entities at an
// individual's genotype. Results go to slot 1 of GValue; every other element is 0.

namespace brlib {

struct Population;
struct PopulationValues;

void BRLIB_GENOTYPEVALUESTPE(const Population& population, PopulationValues& work);
// Additive-gene entities.
void BRLIB_GENOTYPEVALUESTPE1(const Population& population, PopulationValues& work);
// Network entities (only when EpistasisSwitch is 1).
void BRLIB_GENOTYPEVALUESTPE2(const Population& population, PopulationValues& work);

}  // namespace brlib
