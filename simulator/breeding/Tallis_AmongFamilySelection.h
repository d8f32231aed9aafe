#pragma once
// Among-family selection: marks the rows of a value table (families of a round, or individuals
// of the crossing block for the master lists) that a selection specification keeps.

#include <cstdint>
#include <span>

#include "Bounded.h"
#include "StrategySet.h"
#include "Tallis_ValueTable.h"

namespace tallis {

// flags(1..n) are all 1 on entry; on return 1 marks a kept row and 0 a dropped one. The table
// is read only.
void TALLIS_AMONGFAMILYSELECTION(int n, int first_value_column, const ValueTable& values,
                                 std::span<std::int32_t> flags, const SelectionSpecification& specification);
inline void TALLIS_AMONGFAMILYSELECTION(int n, int first_value_column, const ValueTable& values,
                                        brlib::Array1<std::int32_t>& flags,
                                        const SelectionSpecification& specification) {
  TALLIS_AMONGFAMILYSELECTION(n, first_value_column, values, std::span(flags.data(), flags.size()), specification);
}

}  // namespace tallis
