#pragma once
// Ascending sort carrying a permutation vector.

namespace num {

// Sorts ra(1..n) ascending into rb (rb may be ra) and applies the same moves to iperm, which the
// caller fills beforehand (usually 1..n). The sort is stable; NaN values go last.
void SVRGP(int n, const float* ra, float* rb, int* iperm);

}  // namespace num
