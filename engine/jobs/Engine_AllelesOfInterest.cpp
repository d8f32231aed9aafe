#include "Engine_AllelesOfInterest.h"

#include "Engine_Log.h"
#include "SystemBuild.h"

namespace engine {

void ENGINE_ALLELESOFINTEREST() {
  ENGINE_LOG(0);
  ENGINE_LOG(20);
  for (int gene : set_alleles_of_interest()) ENGINE_LOG(142, gene);  // a warning: the job goes on
}

}  // namespace engine
