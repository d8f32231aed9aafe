#pragma once
// Choosing nsel of n candidates by their values; returns positions 1..n, not values.

#include <span>

namespace brlib {

// The codes of BRLIB_SELECTION's mode argument.
enum class SelectionMode : int {
  Highest = 1,  // best first
  Lowest = 2,   // smallest first
  Middle = 3,   // a block of ascending ranks from the middle of the ranking
  Random = 4,   // simple random sample without replacement, from the run stream
};

// values holds the n candidates' values (not changed); selected(1..nsel) receives the chosen
// positions. Any mode outside 1..4 leaves selected untouched and draws nothing.
void BRLIB_SELECTION(std::span<const float> values, int n, std::span<int> selected, int nsel,
                     int mode);

}  // namespace brlib
