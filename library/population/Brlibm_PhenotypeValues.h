#pragma once
// Genotypic and phenotypic values of a population in its environment slots, and their means.

namespace brlib {

struct Population;

// Mode 1 first draws one environment type for the whole population from the TPE frequencies
// (and sets every value column to trait 1); any other mode keeps the caller's EnvSlotET and
// ValueTraits. Then genotypic values, phenotypic values with their errors, and means.
void BRLIB_PHENOTYPEVALUES(Population& population, int mode);

// Step 1: one environment type for every individual and slot, drawn from the ETFreq.
void BRLIB_PHENOTYPEVALUES1(Population& population);

// Step 2: PValue = within-plot error + among-plot error + GValue.
void BRLIB_PHENOTYPEVALUES2(Population& population);

// Step 3: MeanG and MeanP over the individuals.
void BRLIB_PHENOTYPEVALUES3(Population& population);

}  // namespace brlib
