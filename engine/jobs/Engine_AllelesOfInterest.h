#pragma once
// Job step 12: alleles of interest.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_ALLELESOFINTEREST();

}  // namespace engine
