#pragma once
// The number of distinct crosses among the families of a generation.

#include <cstdint>
#include <span>

namespace tallis {

// Number of distinct values among the cross numbers; 1 for a list of 0 or 1 entries. The list
// is not changed.
std::int32_t TALLIS_FINDNUMCROSSES(std::span<const std::int32_t> cross_numbers);

}  // namespace tallis
