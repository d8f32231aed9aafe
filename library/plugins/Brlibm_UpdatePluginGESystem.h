#pragma once
// The plug-in models' part of the per-model update of the G-E system.

namespace brlib {

// Lets every active crop-growth lookup plug-in (type 101) set the best and worst values of its
// trait.
void BRLIB_UPDATEPLUGINGESYSTEM();

}  // namespace brlib
