#include "Brlibm_ReadPluginInput.h"

#include "Brlibmp_CGLookupReadPluginFile.h"
#include "CGLookupData.h"
#include "GESystem.h"

namespace brlib {

void BRLIB_READPLUGININPUT() {
  const GESystem& ges = ge_system();
  for (int p = 1; p <= ges.NumPlugins; ++p) {
    const PluginModel& plugin = ges.Plugins(p);
    // Every such plug-in reads the same file (plug-in record 1's), so the data are the last read's.
    if (plugin.PluginActive != 0 && plugin.PluginType == kCropGrowthLookupType) {
      BRLIBP_CGLOOKUPREADPLUGINFILE();
    }
  }
}

}  // namespace brlib
