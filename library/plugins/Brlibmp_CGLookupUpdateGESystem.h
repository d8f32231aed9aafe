#pragma once
// Best and worst values of a crop-growth lookup plug-in's trait, from the whole lookup table.

namespace brlib {

// plugin: index of the plug-in record whose PluginTrait receives the extremes.
void BRLIBP_CGLOOKUPUPDATEGESYSTEM(int plugin);

}  // namespace brlib
