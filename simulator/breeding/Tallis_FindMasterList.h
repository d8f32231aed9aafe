#pragma once
// The master lists of the crossing block: the individuals from which random crosses draw their
// female and their male parents, each chosen by one selection specification on the
// individuals' genotypic values in the TPE (no environment drawn, no phenotype error).

#include <cstdint>

#include "Bounded.h"
#include "Population.h"
#include "StrategySet.h"

namespace tallis {

// Makes each list with exactly the individual numbers (ascending) that its specification keeps;
// a list may be empty. Composites of kinds 1 and 2 are valued per individual, those of kinds 3
// to 5 are 0 for every individual. The crossing block keeps StatSwitch = (2, 0, 0, 0, 0, 0)
// and its arrays are as they came.
void TALLIS_FINDMASTERLIST(brlib::Population& crossing_block, const SelectionSpecification& female_specification,
                           brlib::Array1<std::int32_t>& female_list,
                           const SelectionSpecification& male_specification, brlib::Array1<std::int32_t>& male_list);

}  // namespace tallis
