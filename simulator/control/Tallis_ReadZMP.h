#pragma once
// The strategy file reader.

#include <cstdint>
#include <optional>

#include "StrategySet.h"

namespace tallis {

// Reads the strategy file, open on the third input unit, into the strategy set, checking every
// value as it goes, and checks the parents file that the common settings name. At the first
// failed check its message goes to the run log and ErrorFlag becomes 1; otherwise 0.
void TALLIS_READZMP(std::int32_t& ErrorFlag);

// The common settings as the strategy file gives them, read before anything is written: on a
// unit of their own, silently, leaving the strategy set empty; none when the file fails a check
// before them (the real read then reports it).
std::optional<CommonSettings> peek_common_settings();

// After a successful read with a parents file: whether every parent number of the columns that a
// strategy uses (cross_parent_column_used) names an individual 1..pop_size of the crossing
// block. The first one that does not is reported in the run log, with the file and the line.
bool parents_in_range(std::int32_t pop_size);

}  // namespace tallis
