#pragma once
// The strategy file reader.

#include <cstdint>

namespace tallis {

// Reads the strategy file, open on the third input unit, into the strategy set, checking every
// value as it goes, and checks the parents file that the common settings name. At the first
// failed check its message goes to the run log and ErrorFlag becomes 1; otherwise 0.
void TALLIS_READZMP(std::int32_t& ErrorFlag);

}  // namespace tallis
