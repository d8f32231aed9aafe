#pragma once

namespace tallis {

// Releases the composite traits and the strategy set, inner arrays first; safe on a set that
// the strategy file reader left half built.
void TALLIS_CLOSEPELLAM();

}  // namespace tallis
