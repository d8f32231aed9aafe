/*
 * Counts distinct cross numbers by sorting a copy and counting changes: {7, 3, 7, 9} sorts to 3,
 * 7, 7, 9 and gives 3.
 */
#include "Tallis_FindNumCrosses.h"

#include <algorithm>
#include <vector>

namespace tallis {

std::int32_t TALLIS_FINDNUMCROSSES(std::span<const std::int32_t> cross_numbers) {
  std::vector<std::int32_t> sorted(cross_numbers.begin(), cross_numbers.end());
  std::sort(sorted.begin(), sorted.end());
  std::int32_t count = 1;
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i] != sorted[i - 1]) ++count;
  return count;
}

}  // namespace tallis
