#pragma once

namespace tallis {

// Turns the result accumulators into means and variances (divisor n) and appends the "Mean" and
// "StandardError" rows to ".fit", ".fre" and ".ham". Runs once, after the last model.
void TALLIS_WRITEMEANS();

}  // namespace tallis
