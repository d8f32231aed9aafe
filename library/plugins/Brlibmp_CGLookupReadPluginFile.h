#pragma once
// Reader of the crop-growth lookup-table file (read on unit 100, named by plug-in record 1).

namespace brlib {

// Rebuilds the lookup data: sizes and class boundaries, the file, then the checks against the
// G-E system.
void BRLIBP_CGLOOKUPREADPLUGINFILE();

}  // namespace brlib
