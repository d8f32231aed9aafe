#pragma once
// Job step 18: writes the population files.

#include "Engine_Jobs.h"
#include "Population.h"

namespace engine {

void ENGINE_WRITEPOPULATIONS();

// The file of population number i of the job, of each type.
void ENGINE_WRITEPOPALLELES(const brlib::Population& population, int i);
void ENGINE_WRITEPOPFREQUENCIES(const brlib::Population& population, int i);
void ENGINE_WRITEPOPSPECIFIED(const brlib::Population& population, int i);

}  // namespace engine
