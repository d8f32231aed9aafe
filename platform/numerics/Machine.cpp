/*
 * Returns a float machine constant chosen by index, taken from std::numeric_limits, after clearing
 * the error state; an index outside 1 to 5 is reported as terminal and gives 0.
 */
#include "numerics/Machine.h"

#include <cmath>
#include <limits>
#include <string>

#include "numerics/Errors.h"

namespace num {

float AMACH(int i) {
  begin_call();
  using L = std::numeric_limits<float>;
  switch (i) {
    case 1: return L::min();
    case 2: return L::max();
    // Half the epsilon: the unit roundoff under rounding to nearest.
    case 3: return L::epsilon() / 2.0f;
    case 4: return L::epsilon();
    case 5: return float(std::log10(2.0));
    default: break;
  }
  report_error(Severity::Terminal, "AMACH",
               "The argument " + std::to_string(i) + " must lie in 1 to 5.");
  return 0.0f;
}

}  // namespace num
