#pragma once
// Job steps 6 and 7: the epistatic networks and the G-P plug-ins that the genes name.

#include "Engine_Jobs.h"

namespace engine {

// Largest number of genotype combinations a network may have.
inline constexpr long long kMaxNetworkCombinations = 60000;

void ENGINE_READNETWORKS(JobStatus& status);  // step 6
void ENGINE_READPLUGINS(JobStatus& status);   // step 7

}  // namespace engine
