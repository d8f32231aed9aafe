#include "Brlibm_UpdateGESystem.h"

#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_SpecifyRandomEffects.h"
#include "Brlibm_TargetGenotypes.h"
#include "Brlibm_UpdatePluginGESystem.h"
#include "GESystem.h"

namespace brlib {

namespace {
// Code of BRLIB_DEFINETPEENTITYVALUES that builds the lists whatever the random-models switch.
constexpr int kRebuildTPEEntities = 2;
}  // namespace

void BRLIB_UPDATEGESYSTEM() {
  const GESystem& ges = ge_system();
  if (ges.RandomModelsSwitch != 0) {
    BRLIB_SPECIFYRANDOMEFFECTS();
    BRLIB_TARGETGENOTYPES();
    BRLIB_DEFINETPEENTITYVALUES(kRebuildTPEEntities);
  }
  if (ges.PluginSwitch != 0) {
    // The plug-in update overrides the values that the target genotypes wrote for its trait.
    BRLIB_TARGETGENOTYPES();
    BRLIB_UPDATEPLUGINGESYSTEM();
  }
}

}  // namespace brlib
