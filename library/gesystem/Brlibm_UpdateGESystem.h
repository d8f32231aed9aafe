#pragma once
// The per-model update of the G-E system.

namespace brlib {

// Prepares the G-E system for the next model: with random models, that model's effects, target
// genotypes and TPE entity values; with plug-ins, the target genotypes and the plug-ins' update.
void BRLIB_UPDATEGESYSTEM();

}  // namespace brlib
