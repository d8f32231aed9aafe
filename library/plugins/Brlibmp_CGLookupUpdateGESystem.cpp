/*
 * Copies the extremes of each lookup-table slot into the best and worst values of a plug-in's
 * trait, one environment type at a time and then for the TPE.
 */
#include "Brlibmp_CGLookupUpdateGESystem.h"

#include "CGLookupData.h"
#include "GESystem.h"
#include "runtime/Stop.h"

namespace brlib {

void BRLIBP_CGLOOKUPUPDATEGESYSTEM(int plugin) {
  GESystem& ges = ge_system();
  const CGLookupData& d = cglookup_data();
  const int t = ges.Plugins(plugin).PluginTrait;
  if (d.NumLookupRows == 0) rt::stop("Plugin Error: Crop Growth Lookup table has not been read");

  // The extremes of the whole table, reachable by a population or not.
  const auto extremes = [&d](int slot, float& best, float& worst) {
    const Extremes x = first_extremes(d.NumLookupRows, [&](int r) { return d.LookupTable(1, slot, r); });
    best = d.LookupTable(1, slot, x.largest);
    worst = d.LookupTable(1, slot, x.smallest);
  };
  for (int e = 1; e <= ges.NumETs; ++e) extremes(e, ges.BestValue(t, e), ges.WorstValue(t, e));
  const int tpe = ges.NumETs + 1;
  // The system's TPE column is NumETs+1 but the table's TPE slot is NumLookupETs+1; with 2
  // environment types, column 3 takes slot 4.
  extremes(d.NumLookupETs + 1, ges.BestValue(t, tpe), ges.WorstValue(t, tpe));
}

}  // namespace brlib
