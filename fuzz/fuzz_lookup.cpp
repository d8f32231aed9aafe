// Lookup-table files of the crop-growth plug-in, read for a system of five traits and two
// environment types, then the plug-in's update of the target values.

#include <cstddef>
#include <cstdint>

#include "Brlibmp_CGLookupReadPluginFile.h"
#include "Brlibmp_CGLookupUpdateGESystem.h"
#include "CGLookupData.h"
#include "FuzzSupport.h"
#include "GESystem.h"
#include "Text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace brlib;
  GESystem& ges = ge_system();
  ges.NumTraits = 5;
  ges.Traits.make(0, ges.NumTraits);
  ges.NumETs = 2;
  ges.ETs.make(1, ges.NumETs);
  ges.ETs(1).ETFreq = 0.5f;
  ges.ETs(2).ETFreq = 0.5f;
  ges.NumPlugins = 1;
  ges.PluginSwitch = 1;
  ges.Plugins.make(1, 1);
  ges.Plugins(1).PluginType = kCropGrowthLookupType;
  ges.Plugins(1).PluginTrait = 5;
  ges.Plugins(1).PluginFile = fit("lookup.txt", kNameLength);
  ges.BestValue.make(0, ges.NumTraits, 1, ges.NumETs + 1, 0.0f);
  ges.WorstValue.make(0, ges.NumTraits, 1, ges.NumETs + 1, 0.0f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::write_input("lookup.txt", data, size);
  fuzzsupport::read_or_refuse([] {
    brlib::BRLIBP_CGLOOKUPREADPLUGINFILE();
    brlib::BRLIBP_CGLOOKUPUPDATEGESYSTEM(1);
  });
  return 0;
}
