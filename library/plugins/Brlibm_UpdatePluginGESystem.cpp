/*
 * Checks the whole G-E system first, then hands each active crop-growth lookup plug-in its record
 * index so that it sets its trait's best and worst values.
 */
#include "Brlibm_UpdatePluginGESystem.h"

#include "Brlibmp_CGLookupUpdateGESystem.h"
#include "CGLookupData.h"
#include "GESystem.h"
#include "GESystemCheck.h"

namespace brlib {

void BRLIB_UPDATEPLUGINGESYSTEM() {
  check_ge_system("Brlib_UpdatePluginGESystem");
  const GESystem& ges = ge_system();
  for (int p = 1; p <= ges.NumPlugins; ++p) {
    const PluginModel& plugin = ges.Plugins(p);
    if (plugin.PluginActive != 0 && plugin.PluginType == kCropGrowthLookupType) {
      BRLIBP_CGLOOKUPUPDATEGESYSTEM(p);
    }
  }
}

}  // namespace brlib
